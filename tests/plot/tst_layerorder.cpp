#include "dialogscript.h"
#include "plotwindow.h"
#include "processmeter.h"
#include "residentmemory.h"
#include "testapp.h"
#include "testbounds.h"

#include <QAction>
#include <QInputDialog>
#include <QItemSelectionModel>

// Layer order, the move dialog and Redraw layout, on synthetic parameter lists.
class TestLayerOrder : public QObject
{
    Q_OBJECT
private slots:
    void redrawMakesNumbersGapless_data();
    void redrawMakesNumbersGapless();
    void redrawDrawsAlternateAxisGraphsOnTheRight();
    void restoreBringsLayersBackInNumberOrder();
    void restoreTakesNegativeAndHugeNumbers();
    void moveDialogOffersPresentCountAndProposesIt();
    void cancelledMoveChangesNothing();
    void moveEmptyingMiddleLayerDeletesItAtOnce();
    void moveKeepsTimeRangeAndFitsValueAxes();
    void movePutsAlternateAxisGraphsOnTheRight();
    void moveUsesTableRowsWithHighlightingOff();
    void moveTakesNegativeNumbersAsLayerZero();
    void layerNumbersStayUniqueAfterADeletion();

private:
    // One row per entry, row i with samples around 10 * i, on the layer numbers
    // given, stacked by Redraw layout.
    void stack(PlotWindow &pw, const QVector<int> &layers, bool redraw = true);
    void selectRows(PlotWindow &pw, const QVector<int> &rows);
    QCPAxisRect *layerOf(PlotWindow &pw, int row) { return pw.plot()->graph(row)->keyAxis()->axisRect(); }
    int indexOfLayer(PlotWindow &pw, QCPAxisRect *rect) { return pw.plot()->axisRects().indexOf(rect); }
    QVector<int> numbers(PlotWindow &pw)
    {
        QVector<int> result;
        for (LogParam *p : pw.model()->getLogData())
            result.append(p->layer);
        return result;
    }
};

void TestLayerOrder::stack(PlotWindow &pw, const QVector<int> &layers, bool redraw)
{
    QVector<LogParam *> list;
    for (int i = 0; i < layers.size(); ++i) {
        const double base = 10.0 * i;
        list.append(ParamFactory::make(QStringLiteral("P%1").arg(i + 1), {base, base + 1, base + 4, base + 2}));
    }
    pw.load(list);
    for (int i = 0; i < layers.size(); ++i)
        pw.param(i)->layer = layers.at(i);
    if (redraw)
        pw.child<QAction>("actionRedraw_layout")->trigger();
}

void TestLayerOrder::selectRows(PlotWindow &pw, const QVector<int> &rows)
{
    auto *table = pw.child<QTableView>("tableView");
    table->clearSelection();
    for (int r : rows)
        table->selectionModel()->select(pw.model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestLayerOrder::redrawMakesNumbersGapless_data()
{
    QTest::addColumn<QVector<int>>("before");
    QTest::addColumn<QVector<int>>("after");
    QTest::newRow("0 3 7") << QVector<int>{0, 3, 7} << QVector<int>{0, 1, 2};
    QTest::newRow("unsorted with repeats") << QVector<int>{7, 0, 3, 3} << QVector<int>{2, 0, 1, 1};
    QTest::newRow("negative") << QVector<int>{-5, 2, -5} << QVector<int>{0, 1, 0};
    QTest::newRow("huge") << QVector<int>{2000000000, 0, 2000000000} << QVector<int>{1, 0, 1};
    QTest::newRow("all zero") << QVector<int>{0, 0} << QVector<int>{0, 0};
}

void TestLayerOrder::redrawMakesNumbersGapless()
{
    QFETCH(QVector<int>, before);
    QFETCH(QVector<int>, after);
    PlotWindow pw;
    stack(pw, before);
    QCOMPARE(numbers(pw), after);
    const int distinct = *std::max_element(after.begin(), after.end()) + 1;
    QCOMPARE(pw.plot()->axisRectCount(), distinct);
    for (int row = 0; row < after.size(); ++row) {
        QCOMPARE(indexOfLayer(pw, layerOf(pw, row)), after.at(row));
        QVERIFY(pw.plot()->graph(row)->visible());
        QVERIFY(PlotWindow::legendOf(layerOf(pw, row))->hasItemWithPlottable(pw.plot()->graph(row)));
    }
    QVERIFY(pw.lowestCarriesTimeLabels());
}

// The table's "Альт. ось" box is what is drawn, also after Redraw layout; the
// first layer's right axis, left without a graph, follows its left one again.
void TestLayerOrder::redrawDrawsAlternateAxisGraphsOnTheRight()
{
    PlotWindow pw;
    stack(pw, {0, 1}, false);
    pw.model()->setData(pw.model()->index(1, DataModel::ColAltAxis), true, Qt::CheckStateRole);
    QCOMPARE(pw.plot()->graph(1)->valueAxis()->axisType(), QCPAxis::atRight);
    pw.child<QAction>("actionRedraw_layout")->trigger();
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    QCPAxisRect *second = pw.plot()->axisRect(1);
    QCOMPARE(pw.plot()->graph(1)->valueAxis(), second->axis(QCPAxis::atRight));
    QVERIFY(pw.param(1)->altAxis);
    // Its right axis has a range of its own; the first layer's follows its left axis.
    second->axis(QCPAxis::atLeft)->setRange(-1, 1);
    QVERIFY(second->axis(QCPAxis::atRight)->range() != QCPRange(-1, 1));
    pw.plot()->axisRect(0)->axis(QCPAxis::atLeft)->setRange(-3, 3);
    QCOMPARE(pw.plot()->axisRect(0)->axis(QCPAxis::atRight)->range(), QCPRange(-3, 3));
}

void TestLayerOrder::restoreBringsLayersBackInNumberOrder()
{
    PlotWindow pw;
    stack(pw, {0, 1, 1, 2});
    QAbstractItemModel *m = pw.model();
    // Rows 1 and 2 make up layer 1; switching both off takes it out, and a click
    // on row 2 alone brings it back between layers 0 and 2.
    m->setData(m->index(1, 0), false, Qt::CheckStateRole);
    m->setData(m->index(2, 0), false, Qt::CheckStateRole);
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    QCOMPARE(indexOfLayer(pw, layerOf(pw, 3)), 1);
    m->setData(m->index(2, 0), true, Qt::CheckStateRole);
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(indexOfLayer(pw, layerOf(pw, row)), pw.param(row)->layer);
    // The representative (row 1) is disabled, yet its layer stays for row 2.
    QVERIFY(!pw.plot()->graph(1)->visible());
    QVERIFY(pw.plot()->graph(2)->visible());
    QVERIFY(!PlotWindow::legendOf(layerOf(pw, 1))->hasItemWithPlottable(pw.plot()->graph(1)));
    QVERIFY(pw.lowestCarriesTimeLabels());
    QTRY_COMPARE_WITH_TIMEOUT(pw.plot()->axisRectCount(), 3, TestBounds::answerMs);
}

void TestLayerOrder::restoreTakesNegativeAndHugeNumbers()
{
    PlotWindow pw;
    stack(pw, {0, 1, 2});
    // As a view file may leave them: no table of two billion entries, no crash.
    pw.param(0)->layer = -7;
    pw.param(2)->layer = 2000000000;
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    pw.call("restoreLayoutOrder");
    // A table or a walk over every number up to two billion would show in memory or
    // in processor time; the restore of three layers takes milliseconds of either.
    const qint64 cpu = ProcessMeter::cpuMs() - cpuBefore;
    QVERIFY2(cpu < TestBounds::briefCpuMs, qPrintable(QString::number(cpu)));
    const qint64 rise = ResidentMemory::peak() - before;
    QVERIFY2(rise < qint64(64) << 20, qPrintable(QString::number(rise >> 20)));
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    for (int row = 0; row < 3; ++row)
        QVERIFY(pw.plot()->graph(row)->visible());
    pw.call("on_AllOn_pushButton_clicked");
    QCOMPARE(pw.plot()->axisRectCount(), 3);
}

void TestLayerOrder::moveDialogOffersPresentCountAndProposesIt()
{
    PlotWindow pw;
    stack(pw, {0, 1, 2});
    selectRows(pw, {0});
    int minimum = -1, maximum = -1, proposal = -1;
    QString label, title;
    DialogScript script;
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        if (!dialog)
            return false;
        minimum = dialog->intMinimum();
        maximum = dialog->intMaximum();
        proposal = dialog->intValue();
        label = dialog->labelText();
        title = dialog->windowTitle();
        dialog->accept();
        return true;
    });
    pw.call("moveGraphs");
    QCOMPARE(minimum, 0);
    QCOMPARE(maximum, 3);
    QCOMPARE(proposal, 3);
    QCOMPARE(label, QStringLiteral("Введите номер слоя"));
    QCOMPARE(title, QStringLiteral("Переместить график"));
    // Accepting the proposal with every layer present opens a new layer at the bottom.
    QCOMPARE(pw.plot()->axisRectCount(), 4);
    QCOMPARE(layerOf(pw, 0), pw.plot()->axisRect(3));
    QCOMPARE(numbers(pw), (QVector<int>{3, 1, 2}));
    QVERIFY(pw.lowestCarriesTimeLabels());

    // With a layer taken out, the proposal names the present count, which is an
    // existing layer once the taken-out ones are back.
    pw.model()->setData(pw.model()->index(1, 0), false, Qt::CheckStateRole);
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    selectRows(pw, {2});
    DialogScript again;
    again.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        if (!dialog)
            return false;
        proposal = dialog->intValue();
        dialog->accept();
        return true;
    });
    pw.call("moveGraphs");
    QCOMPARE(proposal, 3);
    QCOMPARE(numbers(pw), (QVector<int>{3, 1, 3}));
    QCOMPARE(layerOf(pw, 2), layerOf(pw, 0));
    QVERIFY(!pw.param(1)->enabled);
    QCOMPARE(pw.plot()->axisRectCount(), 2);
}

void TestLayerOrder::cancelledMoveChangesNothing()
{
    PlotWindow pw;
    stack(pw, {0, 1, 2});
    pw.model()->setData(pw.model()->index(2, 0), false, Qt::CheckStateRole);
    selectRows(pw, {0, 1});
    const QCPRange time = pw.plot()->xAxis->range();
    const QCPRange value = pw.plot()->yAxis->range();
    QList<QCPAxisRect *> before = pw.plot()->axisRects();
    DialogScript script;
    script.reject();
    pw.call("moveGraphs");
    QCOMPARE(script.pending(), 0);
    QCOMPARE(pw.plot()->axisRects(), before);
    QCOMPARE(numbers(pw), (QVector<int>{0, 1, 2}));
    QCOMPARE(pw.plot()->xAxis->range(), time);
    QCOMPARE(pw.plot()->yAxis->range(), value);
    QVERIFY(pw.param(0)->enabled && pw.param(1)->enabled && !pw.param(2)->enabled);
}

void TestLayerOrder::moveEmptyingMiddleLayerDeletesItAtOnce()
{
    PlotWindow pw;
    stack(pw, {0, 1, 1, 2});
    QCPAxisRect *middle = pw.plot()->axisRect(1);
    QPointer<QCPAxisRect> watch(middle);
    selectRows(pw, {1, 2});
    DialogScript script;
    script.input(QStringLiteral("0"));
    pw.call("moveGraphs");
    QVERIFY(watch.isNull());
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    // The layer below keeps its number until Redraw layout renumbers it.
    QCOMPARE(numbers(pw), (QVector<int>{0, 0, 0, 2}));
    QCOMPARE(layerOf(pw, 1), pw.plot()->axisRect(0));
    QCOMPARE(PlotWindow::legendOf(pw.plot()->axisRect(0))->itemCount(), 3);
    QVERIFY(pw.lowestCarriesTimeLabels());
    pw.child<QAction>("actionRedraw_layout")->trigger();
    QCOMPARE(numbers(pw), (QVector<int>{0, 0, 0, 1}));
}

void TestLayerOrder::moveKeepsTimeRangeAndFitsValueAxes()
{
    PlotWindow pw;
    stack(pw, {0, 1});
    pw.child<QCheckBox>("checkAutoscaleX")->setChecked(false);
    pw.child<QCheckBox>("checkAutoscaleY")->setChecked(false);
    pw.plot()->xAxis->setRange(1, 2);
    pw.plot()->axisRect(1)->axis(QCPAxis::atLeft)->setRange(-100, 100);
    selectRows(pw, {0});
    DialogScript script;
    script.input(QStringLiteral("1"));
    pw.call("moveGraphs");
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    QCOMPARE(pw.plot()->xAxis->range(), QCPRange(1, 2));
    QCOMPARE(pw.plot()->axisRect(1)->axis(QCPAxis::atBottom)->range(), QCPRange(1, 2));
    // Rows 0 (0 … 4) and 1 (10 … 14) together on layer 1: 0 … 14 plus 2.5 % each side.
    const QCPRange fitted = pw.plot()->axisRect(1)->axis(QCPAxis::atLeft)->range();
    QCOMPARE(fitted.lower, -0.35);
    QCOMPARE(fitted.upper, 14.35);
    QVERIFY(!pw.child<QCheckBox>("checkAutoscaleX")->isChecked());
    QVERIFY(!pw.child<QCheckBox>("checkAutoscaleY")->isChecked());
}

void TestLayerOrder::movePutsAlternateAxisGraphsOnTheRight()
{
    PlotWindow pw;
    stack(pw, {0, 0});
    pw.model()->setData(pw.model()->index(1, DataModel::ColAltAxis), true, Qt::CheckStateRole);
    selectRows(pw, {1});
    DialogScript script;
    script.input(QStringLiteral("1"));
    pw.call("moveGraphs");
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    QCOMPARE(pw.plot()->graph(1)->valueAxis(), pw.plot()->axisRect(1)->axis(QCPAxis::atRight));
}

void TestLayerOrder::moveUsesTableRowsWithHighlightingOff()
{
    PlotWindow pw;
    stack(pw, {0, 0, 0});
    pw.child<QCheckBox>("checkHighlight")->click();
    QVERIFY(!pw.child<QCheckBox>("checkHighlight")->isChecked());
    selectRows(pw, {0, 2});
    QVERIFY(pw.plot()->selectedGraphs().isEmpty());
    DialogScript script;
    script.input(QStringLiteral("1"));
    pw.call("moveGraphs");
    // Graphs and layer numbers move together: the rows selected in the table.
    QCOMPARE(numbers(pw), (QVector<int>{1, 0, 1}));
    QCOMPARE(layerOf(pw, 0), pw.plot()->axisRect(1));
    QCOMPARE(layerOf(pw, 1), pw.plot()->axisRect(0));
    QCOMPARE(layerOf(pw, 2), pw.plot()->axisRect(1));
}

void TestLayerOrder::moveTakesNegativeNumbersAsLayerZero()
{
    PlotWindow pw;
    stack(pw, {0, 1, 1});
    pw.param(0)->layer = -3;
    selectRows(pw, {2});
    DialogScript script;
    script.input(QStringLiteral("0"));
    pw.call("moveGraphs");
    QCOMPARE(numbers(pw), (QVector<int>{-3, 1, 0}));
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    QCOMPARE(layerOf(pw, 0), pw.plot()->axisRect(0));
    QCOMPARE(layerOf(pw, 2), pw.plot()->axisRect(0));
    for (int row = 0; row < 3; ++row)
        QVERIFY(pw.plot()->graph(row)->visible());
}

// CH1 … CH4 on one layer. Move CH2 to 1, CH1 to 2, CH2 back to 0 (the middle
// layer goes, CH1 keeps 2), then CH3 to the proposed 2: a new bottom layer. It must
// not take the number 2 that CH1 still holds, nor CH1's place in the stack.
void TestLayerOrder::layerNumbersStayUniqueAfterADeletion()
{
    PlotWindow pw;
    stack(pw, {0, 0, 0, 0}, false);
    const auto move = [&](int row, const QString &typed) {
        selectRows(pw, {row});
        DialogScript script;
        script.input(typed);
        pw.call("moveGraphs");
        QCOMPARE(script.pending(), 0);
    };
    move(1, QStringLiteral("1"));
    move(0, QStringLiteral("2"));
    move(1, QStringLiteral("0"));
    QCOMPARE(numbers(pw), (QVector<int>{2, 0, 0, 0}));
    move(2, QStringLiteral("2"));

    QCustomPlot *plot = pw.plot();
    QCPAxisRect *ch1 = layerOf(pw, 0);
    QCPAxisRect *ch3 = layerOf(pw, 2);
    const QList<QCPAxisRect *> order{plot->axisRect(0), ch1, ch3};
    QCOMPARE(plot->axisRects(), order);
    const QVector<int> after = numbers(pw);
    QVERIFY(after.at(2) > after.at(0));
    QVERIFY(ch1->property("id").toInt() < ch3->property("id").toInt());

    // A click on CH2's box (its layer stays, CH4 is on it) and back: same order.
    QAbstractItemModel *m = pw.model();
    m->setData(m->index(1, 0), false, Qt::CheckStateRole);
    QCOMPARE(plot->axisRects(), order);
    m->setData(m->index(1, 0), true, Qt::CheckStateRole);
    QCOMPARE(plot->axisRects(), order);
    // Switching CH1 off takes its layer out; back on, it returns above CH3's.
    m->setData(m->index(0, 0), false, Qt::CheckStateRole);
    QCOMPARE(plot->axisRectCount(), 2);
    m->setData(m->index(0, 0), true, Qt::CheckStateRole);
    QCOMPARE(plot->axisRects(), order);

    // Redraw keeps CH1 and CH3 apart, in that order.
    pw.child<QAction>("actionRedraw_layout")->trigger();
    QCOMPARE(numbers(pw), (QVector<int>{1, 0, 2, 0}));
    QCOMPARE(plot->axisRectCount(), 3);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(indexOfLayer(pw, layerOf(pw, row)), pw.param(row)->layer);
    QVERIFY(pw.lowestCarriesTimeLabels());
}

VORANTIX_TEST_MAIN(TestLayerOrder)
#include "tst_layerorder.moc"
