/*
 * Drives a loaded PlotWindow to check that table and plot selections mirror each other. Selecting
 * table rows moves the matching graphs onto the "selected" layer and dims the rest; a click in the
 * plot, imitated by setting graph selections and emitting selectionChangedByUser, rewrites the
 * table's selection. The highlight and marker check boxes, the line width spin box and the
 * completion of axis pairs are exercised through the window's slots, with message boxes and file
 * dialogs answered in advance by DialogScript.
 */
#include "dialogscript.h"
#include "plotwindow.h"
#include "testapp.h"

#include "files/fileoperations.h"
#include "plot/parsbox.h"

#include <QAction>
#include <QFontDatabase>
#include <QItemSelectionModel>
#include <QSignalSpy>

// Selection in the table and in the plot kept in step, highlighting, markers,
// the selection line width and the completion of axis selections.
class TestSelection : public QObject
{
    Q_OBJECT
private slots:
    void tableSelectionHighlightsGraphs();
    void plotSelectionSetsTableInOneStep_data();
    void plotSelectionSetsTableInOneStep();
    void highlightingOffLeavesPlotAlone();
    void highlightSwitchConnectsOnce();
    void lineWidthWarnsOnceAndRenewsPens();
    void axisSelectionCompletesPairs_data();
    void axisSelectionCompletesPairs();
    void screenshot();

private:
    void selectRows(PlotWindow &pw, const QVector<int> &rows);
    void plotSelect(PlotWindow &pw, const QVector<int> &graphs);
    // Dimmed means left on the main layer with a thin gray pen.
    static bool isDimmed(QCPGraph *g)
    {
        return g->layer()->name() == QLatin1String("main")
               && g->pen() == QPen(QBrush(Qt::gray), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    }
    // Highlighted means moved to the selected layer with all of the graph's points selected, not
    // just the one a click picks.
    static bool isHighlighted(QCPGraph *g)
    {
        return g->layer()->name() == QLatin1String("selected")
               && g->selection() == QCPDataSelection(QCPDataRange(0, g->dataCount()));
    }
};

void TestSelection::selectRows(PlotWindow &pw, const QVector<int> &rows)
{
    auto *table = pw.child<QTableView>("tableView");
    // Clearing first makes the result exactly the given rows; each select call is a separate
    // change of the selection model.
    table->clearSelection();
    for (int r : rows)
        table->selectionModel()->select(pw.model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestSelection::plotSelect(PlotWindow &pw, const QVector<int> &graphs)
{
    // As a click on the plot leaves it: the graphs selected, then the user signal.
    for (int i = 0; i < pw.plot()->graphCount(); ++i)
        pw.plot()->graph(i)->setSelection(graphs.contains(i) ? QCPDataSelection(QCPDataRange(0, 1))
                                                              : QCPDataSelection());
    // Qt signals are public member functions, so the test can raise the user signal itself without
    // a real mouse click.
    emit pw.plot()->selectionChangedByUser();
}

void TestSelection::tableSelectionHighlightsGraphs()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Graph 1 gets its own colour but stays unselected, so it must still be drawn dimmed.
    pw.param(1)->colour = QColor(Qt::blue);
    selectRows(pw, {0, 2});
    QCustomPlot *plot = pw.plot();
    QVERIFY(isHighlighted(plot->graph(0)));
    QVERIFY(isHighlighted(plot->graph(2)));
    QVERIFY(isDimmed(plot->graph(1)));
    QCOMPARE(plot->selectedGraphs().size(), 2);
    // Highlighted graphs are drawn with the selection pen of their own colour.
    QCOMPARE(plot->graph(0)->selectionDecorator()->pen().color(), pw.param(0)->colour);

    // While rows are selected, only the highlighted graphs get markers, all at size 6.
    pw.child<QCheckBox>("checkMarkers")->click();
    for (int i = 0; i < 3; ++i) {
        const QCPScatterStyle style = plot->graph(i)->scatterStyle();
        QCOMPARE(style.shape(), i == 1 ? QCPScatterStyle::ssNone : QCPScatterStyle::ssDisc);
        QCOMPARE(style.size(), 6.0);
    }

    // Nothing selected: every graph in its own pen, markers on all of them.
    pw.child<QTableView>("tableView")->clearSelection();
    for (int i = 0; i < 3; ++i) {
        QCPGraph *g = plot->graph(i);
        QCOMPARE(g->pen(), QPen(QBrush(pw.param(i)->colour), 1, Qt::SolidLine));
        QCOMPARE(g->layer()->name(), QStringLiteral("main"));
        QCOMPARE(g->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    }
    QVERIFY(plot->selectedGraphs().isEmpty());
}

void TestSelection::plotSelectionSetsTableInOneStep_data()
{
    QTest::addColumn<QVector<int>>("first");
    QTest::addColumn<QVector<int>>("then");
    QTest::newRow("one graph") << QVector<int>{} << QVector<int>{1};
    QTest::newRow("two graphs") << QVector<int>{} << QVector<int>{0, 2};
    QTest::newRow("one taken out of two") << QVector<int>{0, 2} << QVector<int>{2};
    QTest::newRow("empty plot space") << QVector<int>{1} << QVector<int>{};
}

void TestSelection::plotSelectionSetsTableInOneStep()
{
    QFETCH(QVector<int>, first);
    QFETCH(QVector<int>, then);
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // With graph 1 picked alone, the parameter box should show this value cut to 42.
    pw.param(1)->currentValue = 42.9;
    plotSelect(pw, first);
    QItemSelectionModel *selection = pw.child<QTableView>("tableView")->selectionModel();
    // The spy starts after the first selection, so only the change made from the plot is counted:
    // the table's rows must change without any selectionChanged reaching listeners.
    QSignalSpy rounds(selection, &QItemSelectionModel::selectionChanged);
    plotSelect(pw, then);
    QCOMPARE(rounds.count(), 0);

    QVector<int> rows;
    for (const QModelIndex &index : selection->selectedRows())
        rows.append(index.row());
    // Selected rows come back in no set order, hence the sort.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, then);
    for (int i = 0; i < 3; ++i) {
        QCPGraph *g = pw.plot()->graph(i);
        if (then.isEmpty())
            QCOMPARE(g->pen(), QPen(QBrush(pw.param(i)->colour), 1, Qt::SolidLine));
        else
            QVERIFY(then.contains(i) ? isHighlighted(g) : isDimmed(g));
    }
    // A single picked graph makes its row the current one and loads its value into the parameter
    // box.
    if (then == QVector<int>{1}) {
        QCOMPARE(selection->currentIndex().row(), 1);
        QCOMPARE(pw.w().parsBox->value, quint16(42));
    }
}

void TestSelection::highlightingOffLeavesPlotAlone()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}});
    auto *highlight = pw.child<QCheckBox>("checkHighlight");
    QVERIFY(highlight->isChecked());
    // With highlighting off, a table selection touches neither the graphs' selection nor their
    // pens, and markers go on every graph.
    highlight->click();
    QVERIFY(!highlight->isChecked());
    selectRows(pw, {1});
    QVERIFY(pw.plot()->selectedGraphs().isEmpty());
    QCOMPARE(pw.plot()->graph(0)->pen(), QPen(QBrush(pw.param(0)->colour), 1, Qt::SolidLine));

    pw.child<QCheckBox>("checkMarkers")->click();
    for (int i = 0; i < 2; ++i)
        QCOMPARE(pw.plot()->graph(i)->scatterStyle().shape(), QCPScatterStyle::ssDisc);

    // Switching highlighting on applies the table's selection at once.
    highlight->click();
    QVERIFY(isHighlighted(pw.plot()->graph(1)));
    QVERIFY(isDimmed(pw.plot()->graph(0)));
}

void TestSelection::highlightSwitchConnectsOnce()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}});
    // Switching on twice must not connect the table's selection twice, which would replot twice
    // per change.
    pw.call("on_checkHighlight_clicked", "bool", true);
    pw.call("on_checkHighlight_clicked", "bool", true);
    QSignalSpy replots(pw.plot(), &QCustomPlot::afterReplot);
    selectRows(pw, {1});
    // One change of the table's selection, one run.
    QCOMPARE(replots.count(), 1);
    // Switched off, a selection change triggers no replot at all.
    pw.call("on_checkHighlight_clicked", "bool", false);
    replots.clear();
    selectRows(pw, {0});
    QCOMPARE(replots.count(), 0);
}

void TestSelection::lineWidthWarnsOnceAndRenewsPens()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}});
    auto *spin = pw.child<QSpinBox>("spinLineWidth");
    DialogScript script;
    // One Ok answer is queued for the expected warning; each seen box is recorded as its title and
    // text joined by a bar.
    script.messageBox(QMessageBox::Ok);
    spin->setValue(3);
    pw.call("on_spinLineWidth_editingFinished");
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(script.seenBoxes().first().startsWith(
        QStringLiteral("Предупреждение|Не рекомендуется использовать толщину линии больше 1!\n\n")));
    // After the warning, the selection pen takes the new width in the graph's own colour.
    QCOMPARE(pw.plot()->graph(1)->selectionDecorator()->pen().widthF(), 3.0);
    QCOMPARE(pw.plot()->graph(1)->selectionDecorator()->pen().color(), pw.param(1)->colour);

    // Finishing the edit again at 3, and then at 1, must show no further warning.
    pw.call("on_spinLineWidth_editingFinished");
    spin->setValue(1);
    pw.call("on_spinLineWidth_editingFinished");
    QCOMPARE(script.seenBoxes().size(), 1);
    const QPen pen = pw.plot()->graph(0)->selectionDecorator()->pen();
    // Going back to 1 restores the plain selection pen and records 1 as the last width.
    QCOMPARE(pen, QPen(QBrush(pw.param(0)->colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QCOMPARE(pw.w().lastLineWidth, 1);
}

void TestSelection::axisSelectionCompletesPairs_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("alsoLeft");
    QTest::addColumn<QString>("expectSelected"); // axes with both parts selected afterwards
    // Tick labels and axis line form the pair that must end up selected on both opposite axes; the
    // axis label is not part of it.
    const int labels = QCPAxis::spTickLabels;
    const int line = QCPAxis::spAxis;
    QTest::newRow("bottom tick labels") << int(QCPAxis::atBottom) << labels << false << "bottom top";
    QTest::newRow("left axis line") << int(QCPAxis::atLeft) << line << false << "left right";
    QTest::newRow("right tick labels") << int(QCPAxis::atRight) << labels << false << "left right";
    QTest::newRow("label alone") << int(QCPAxis::atBottom) << int(QCPAxis::spAxisLabel) << false << "";
    // With a horizontal and a vertical axis both partly selected, only the bottom and top pair is
    // completed.
    QTest::newRow("both pairs: top and bottom only") << int(QCPAxis::atTop) << line << true << "bottom top";
}

void TestSelection::axisSelectionCompletesPairs()
{
    QFETCH(int, axis);
    QFETCH(int, parts);
    QFETCH(bool, alsoLeft);
    QFETCH(QString, expectSelected);
    PlotWindow pw;
    pw.load({{1, 2, 3}});
    // A second axis rect beside the one load made; only its axes get selected parts.
    QCPAxisRect *rect = pw.w().createAxisRect();
    for (QCPAxis *a : rect->axes())
        a->setSelectableParts(QCPAxis::spAxis | QCPAxis::spTickLabels | QCPAxis::spAxisLabel);
    rect->axis(QCPAxis::AxisType(axis))->setSelectedParts(QCPAxis::SelectableParts(parts));
    if (alsoLeft)
        rect->axis(QCPAxis::atLeft)->setSelectedParts(QCPAxis::spTickLabels);
    pw.call("selectAxes");
    const QCPAxis::SelectableParts both = QCPAxis::spAxis | QCPAxis::spTickLabels;
    const QList<QPair<QString, QCPAxis::AxisType>> names = {
        {"bottom", QCPAxis::atBottom}, {"top", QCPAxis::atTop}, {"left", QCPAxis::atLeft}, {"right", QCPAxis::atRight}};
    QStringList completed;
    for (const auto &n : names) {
        // An axis counts as completed only when exactly the axis line and tick labels are
        // selected.
        if (rect->axis(n.second)->selectedParts() == both)
            completed << n.first;
    }
    QCOMPARE(completed.join(QLatin1Char(' ')), expectSelected);
    // The first layer was not touched.
    QCOMPARE(pw.plot()->xAxis->selectedParts(), QCPAxis::spNone);
}

// Not a check: with VORANTIX_SCREENSHOT set to a file name (scripts/screenshot
// does that under Xvfb) it opens a log, spreads it over three layers, selects two
// graphs on different layers and saves the window.
void TestSelection::screenshot()
{
    const QString target = qEnvironmentVariable("VORANTIX_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("set VORANTIX_SCREENSHOT to a file name to take a screenshot");
    QVERIFY2(!QFontDatabase().families().isEmpty(), "no font found: texts would vanish");
    FileOperations::setProgressDelay(2000);
    PlotWindow pw;
    pw.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&pw.w()));
    {
        DialogScript script;
        script.fileDialog(TestWorkDir::fixture(QStringLiteral("plot/data/three_layers.csv"))).accept();
        pw.child<QAction>("actionOpen")->trigger();
        // The scripted file dialog must have been used up by the open action.
        QCOMPARE(script.pending(), 0);
    }
    QCOMPARE(pw.model()->rowCount(), 6);
    for (int row = 0; row < 6; ++row)
        pw.param(row)->layer = row / 2;
    pw.child<QAction>("actionRedraw_layout")->trigger();
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    {
        DialogScript script;
        // A width above 1 raises the warning, answered here with Ok.
        script.messageBox(QMessageBox::Ok);
        pw.child<QSpinBox>("spinLineWidth")->setValue(2);
        pw.call("on_spinLineWidth_editingFinished");
    }
    // Two graphs picked in the plot: Temperature on the first layer and Current on the third.
    plotSelect(pw, {1, 4});
    QVERIFY(isHighlighted(pw.plot()->graph(1)));
    QVERIFY(isHighlighted(pw.plot()->graph(4)));
    QCOMPARE(pw.child<QTableView>("tableView")->selectionModel()->selectedRows().size(), 2);
    // Lets pending repaints finish before the window is grabbed.
    QTest::qWait(500);
    QVERIFY(pw.w().grab().save(target));
}

VORANTIX_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
