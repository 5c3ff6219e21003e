/*
 * Exercises the graphs that PlotWindow builds from loaded parameters. Each test creates its own
 * PlotWindow and loads parameter lists through load() or the model. It then drives widgets found
 * by object name and checks the QCustomPlot's graphs, legend, tracers on the "tracers" layer, axes
 * and the points-per-second box spinPWM. The tests cover reloading with fewer or more rows, edits
 * made through DataModel, the alternate value axis, rescaling with margins and range checking.
 */
#include "dialogscript.h"
#include "plotwindow.h"
#include "testapp.h"

#include "data/settings.h"
#include "plot/graph.h"

#include <QAction>

#include <limits>

class TestGraphs : public QObject
{
    Q_OBJECT
private slots:
    void loadSetsControlsGraphsAndTracers();
    void timeTitleFollowsKeyUnit_data();
    void timeTitleFollowsKeyUnit();
    void pointsPerSecondOfOddSteps_data();
    void pointsPerSecondOfOddSteps();
    void pointsPerSecondOfSecondsKeys();
    void pointsPerSecondOfFileWithoutRate();
    void reloadAdjustsTracersAndCollapsesLayers();
    void emptiedModelWarnsAndDropsGraphs();
    void nameColourAndScalingReachTheGraph();
    void disabledRowIsHiddenWhileActionIsOn();
    void alternateAxisUnlinksOnlyWhileUsed();
    void startingOnAlternateAxisUnlinksIt();
    void rescaleAddsMarginOnlyToVisibleData();
    void rangeCheckColoursAndEmits();
    void showAllResetsRange();
    void noneTimeLineShowsEpoch();
};

void TestGraphs::loadSetsControlsGraphsAndTracers()
{
    PlotWindow pw;
    // Two series of five points, with step 0.5 and first key 10, give keys 10, 10.5 … 12. The box
    // then shows 1000 / 0.5 = 2000 points per second.
    std::unique_ptr<QVector<LogParam *>> list(ParamFactory::makeHeapList({{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}, 0.5, 10));
    list->at(1)->enabled = false;
    list->at(1)->colour = QColor("#00ff00");
    // The line width is set before loading. It goes to each selection decorator pen, width 3,
    // while the graph pens stay at width 1.
    pw.child<QSpinBox>("spinLineWidth")->setValue(3);
    pw.model()->setParameters(list.get());

    QCOMPARE(pw.child<QSpinBox>("spinPWM")->value(), 2000);
    // Five points give a last index of 4, so the begin, end and scan boxes all top out at 4.
    QCOMPARE(pw.child<QSpinBox>("spinBegin")->maximum(), 4);
    QCOMPARE(pw.child<QSpinBox>("spinBegin")->value(), 0);
    QCOMPARE(pw.child<QSpinBox>("spinEnd")->maximum(), 4);
    QCOMPARE(pw.child<QSpinBox>("spinEnd")->value(), 4);
    QCOMPARE(pw.child<QSpinBox>("spinScan")->maximum(), 4);
    QCOMPARE(pw.child<QLabel>("maxEndPointRange")->text(), QStringLiteral("(Макс. 4)"));
    QVERIFY(pw.child<QSpinBox>("spinBegin")->isEnabled());

    QCustomPlot *plot = pw.plot();
    QCOMPARE(plot->graphCount(), 2);
    // Collects the tracers in the layer's child order. The loop below pairs tracer i with graph i.
    const QList<QCPItemTracer *> tracers = [&] {
        QList<QCPItemTracer *> t;
        for (QCPLayerable *l : plot->layer("tracers")->children())
            t.append(qobject_cast<QCPItemTracer *>(l));
        return t;
    }();
    QCOMPARE(tracers.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCPGraph *g = plot->graph(i);
        QVERIFY(dynamic_cast<Graph *>(g));
        QCOMPARE(g->name(), pw.param(i)->name);
        QCOMPARE(g->data(), pw.param(i)->data());
        QCOMPARE(g->pen().color(), pw.param(i)->colour);
        QCOMPARE(g->pen().widthF(), 1.0);
        QCOMPARE(g->selectionDecorator()->pen(),
                 QPen(QBrush(pw.param(i)->colour), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QCOMPARE(tracers.at(i)->graph(), g);
        QCOMPARE(tracers.at(i)->style(), QCPItemTracer::tsNone);
    }
    // Row 1 was loaded disabled, so its graph is hidden and left out of the legend, which holds
    // only graph 0.
    QVERIFY(plot->graph(0)->visible());
    QVERIFY(!plot->graph(1)->visible());
    QCPLegend *legend = PlotWindow::legendOf(plot->axisRect(0));
    QCOMPARE(legend->itemCount(), 1);
    QVERIFY(legend->hasItemWithPlottable(plot->graph(0)));
    // Keys 10 .. 12 and values 1 .. 5, each with its margin.
    QCOMPARE(plot->xAxis->range(), QCPRange(10, 12));
    // The value margin is 2.5% of the span: values 1..5 span 4, so each side widens by 0.1. The
    // key axis gets no margin.
    QCOMPARE(plot->yAxis->range().lower, 1 - 0.1);
    QCOMPARE(plot->yAxis->range().upper, 5 + 0.1);
}

void TestGraphs::timeTitleFollowsKeyUnit_data()
{
    QTest::addColumn<int>("inMsec");
    QTest::addColumn<QString>("title");
    QTest::newRow("milliseconds") << 1 << QStringLiteral("Время, мсек");
    QTest::newRow("seconds") << 0 << QStringLiteral("Время, сек");
}

void TestGraphs::timeTitleFollowsKeyUnit()
{
    QFETCH(int, inMsec);
    QFETCH(QString, title);
    PlotWindow pw;
    QVector<LogParam *> params = ParamFactory::makeList({{1, 2}, {3, 4}});
    params[0]->keysInMsec = inMsec;
    pw.load(params);
    QCOMPARE(pw.w().xTitle->text(), title);
}

void TestGraphs::pointsPerSecondOfOddSteps_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("perSecond");
    // 1000 / 3 = 333.3, which shows as 333. A perSecond of -1 marks a blank box (see the last
    // check). A step of 1e-300 shows clamped at the int maximum.
    QTest::newRow("3 ms") << 3.0 << 333;
    QTest::newRow("zero step shows no rate") << 0.0 << -1;
    QTest::newRow("negative step") << -2.0 << 0;
    QTest::newRow("tiny step") << 1e-300 << 2147483647;
}

void TestGraphs::pointsPerSecondOfOddSteps()
{
    QFETCH(double, step);
    QFETCH(int, perSecond);
    PlotWindow pw;
    // The box is preset to 1000 so that every row checks the value load() writes, not one left
    // over.
    pw.child<QSpinBox>("spinPWM")->setValue(1000);
    pw.load({{1, 2, 3}}, step);
    auto *box = pw.child<QSpinBox>("spinPWM");
    QCOMPARE(box->value(), perSecond);
    QCOMPARE(box->text().trimmed().isEmpty(), perSecond < 0);
}

// After a file whose rate is shown clamped, a file without a rate leaves the box
// blank: Enter on it stores nothing and keeps every key; a typed rate applies.
void TestGraphs::pointsPerSecondOfFileWithoutRate()
{
    PlotWindow pw;
    auto *box = pw.child<QSpinBox>("spinPWM");
    Settings::instance()->setValue(Settings::Pwm, 1000);
    // With keys in seconds, a step of 1e-10 means 1e10 points per second. That exceeds int, so the
    // box shows the clamped maximum.
    QVector<LogParam *> clamped = ParamFactory::makeList({{1, 2, 3}}, 1e-10, -5.0);
    clamped[0]->keysInMsec = 0;
    pw.load(clamped);
    QCOMPARE(box->value(), std::numeric_limits<int>::max());

    // A zero step gives no rate, so the box must go blank instead of keeping the clamped value.
    QVector<LogParam *> flat = ParamFactory::makeList({{1, 2, 3}, {4, 5, 6}}, 0.0, -5.0);
    for (LogParam *p : flat)
        p->keysInMsec = 0;
    pw.load(flat);
    QCOMPARE(box->text().trimmed(), QString());
    // The settings file is captured before Enter so the test can prove that Enter on a blank box
    // rewrites nothing.
    const QByteArray settingsBefore = TestWorkDir::read(QStringLiteral("settings"));
    QVERIFY(settingsBefore.contains("PWM=1000"));
    const QCPRange axisBefore = pw.plot()->xAxis->range();

    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(TestWorkDir::read(QStringLiteral("settings")), settingsBefore);
    QCOMPARE(box->text().trimmed(), QString());
    for (int row = 0; row < 2; ++row) {
        // For every row, the step stays 0 and all three keys stay at the first key -5.0.
        QCOMPARE(pw.param(row)->keyStep, 0.0);
        QCOMPARE(pw.param(row)->dirty, false);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pw.plot()->graph(row)->data()->at(i)->key, -5.0);
    }
    QCOMPARE(pw.plot()->xAxis->range(), axisBefore);

    // A rate typed into the blank box applies in seconds and is stored.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, QStringLiteral("500"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->value(), 500);
    // Keys are in seconds, so the step is 1 / 500 = 0.002 and the third key is -5 + 2 × 0.002.
    QCOMPARE(pw.param(1)->keyStep, 1.0 / 500);
    QCOMPARE(pw.plot()->graph(1)->data()->at(2)->key, -5.0 + 2.0 / 500);
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 500);

    // A file with a rate shows it again, in the box's usual range.
    pw.load({{1, 2, 3}}, 0.5);
    // A 0.5 step again gives 2000. The minimum of 0 and the plain digits show that the box has
    // left its blank state.
    QCOMPARE(box->value(), 2000);
    QCOMPARE(box->minimum(), 0);
    QCOMPARE(box->text(), QStringLiteral("2000"));
}

// An oscillogram's keys are seconds: the box shows its rate, Enter on it changes
// nothing, a new rate applies in seconds.
void TestGraphs::pointsPerSecondOfSecondsKeys()
{
    PlotWindow pw;
    // The step is the difference of two nearby keys, about 4e-7 but not exactly that in floating
    // point. The rate shown is 2500000. Enter without a change must keep this exact step rather
    // than 1 / 2500000, and must not store the rate, which stays at 1000.
    const double step = -1.9996e-03 - -2.0e-03;
    QVector<LogParam *> params = ParamFactory::makeList({{1, 2, 3}, {4, 5, 6}}, step, -2.0e-03);
    for (LogParam *p : params)
        p->keysInMsec = 0;
    pw.load(params);
    auto *box = pw.child<QSpinBox>("spinPWM");
    QCOMPARE(box->value(), 2500000);
    Settings::instance()->setValue(Settings::Pwm, 1000);

    emit box->editingFinished();
    QCOMPARE(pw.param(1)->keyStep, step);
    QCOMPARE(pw.plot()->graph(1)->data()->at(2)->key, -2.0e-03 + 2 * step);
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 1000);

    // 2000000 points per second give a step of 5e-7, so the third key is the first plus 2 × 5e-7 =
    // 1e-6.
    box->setValue(2000000);
    emit box->editingFinished();
    QCOMPARE(pw.param(1)->keyStep, 5e-7);
    QCOMPARE(pw.plot()->graph(1)->data()->at(2)->key, -2.0e-03 + 1e-6);
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 2000000);
}

void TestGraphs::reloadAdjustsTracersAndCollapsesLayers()
{
    PlotWindow pw;
    pw.load({{1, 2}, {3, 4}, {5, 6}});
    QCustomPlot *plot = pw.plot();
    // A second axis rect gets graph 2, so the reload below must fold it back into a single axis
    // rect.
    QCPAxisRect *extra = pw.w().createAxisRect();
    pw.moveToLayer(2, extra, 1);
    pw.call("changePlotMinSize");
    QCOMPARE(plot->axisRectCount(), 2);

    pw.load({{1, 2}});
    QCOMPARE(plot->axisRectCount(), 1);
    QCOMPARE(plot->graphCount(), 1);
    QList<QCPLayerable *> tracers = plot->layer("tracers")->children();
    // Tracers are not removed when there are fewer graphs. The first is attached to the only graph
    // and the other two are detached.
    QCOMPARE(tracers.size(), 3);
    QCOMPARE(qobject_cast<QCPItemTracer *>(tracers.at(0))->graph(), plot->graph(0));
    QVERIFY(!qobject_cast<QCPItemTracer *>(tracers.at(1))->graph());
    QVERIFY(!qobject_cast<QCPItemTracer *>(tracers.at(2))->graph());
    // The first layer was not the lowest before; now it is.
    QVERIFY(pw.lowestCarriesTimeLabels());

    // Four rows need four tracers, so one more is added to the three already there.
    pw.load({{1, 2}, {1, 2}, {1, 2}, {1, 2}});
    QCOMPARE(plot->layer("tracers")->children().size(), 4);
    // Replotting draws the reloaded graphs and tracers, so painting them is exercised too.
    plot->replot();
}

void TestGraphs::emptiedModelWarnsAndDropsGraphs()
{
    PlotWindow pw;
    pw.load({{1, 2}, {3, 4}});
    QCustomPlot *plot = pw.plot();
    // spinEnd is changed before the empty load so the test can check that the controls keep it.
    pw.child<QSpinBox>("spinEnd")->setValue(0);
    DialogScript script;
    // DialogScript answers the warning box with Ok. Each box it saw is recorded as its title and
    // text joined by '|'.
    script.messageBox(QMessageBox::Ok);
    pw.load(QVector<LogParam *>());
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Предупреждение|Данные в таблице отсутствуют. Сначала загрузите логи.")});
    QCOMPARE(plot->graphCount(), 0);
    QCOMPARE(PlotWindow::legendOf(plot->axisRect(0))->itemCount(), 0);
    // Every tracer left on the layer is detached from any graph once the graphs are gone.
    for (QCPLayerable *l : plot->layer("tracers")->children())
        QVERIFY(!qobject_cast<QCPItemTracer *>(l)->graph());
    // The controls stay as they were.
    QCOMPARE(pw.child<QSpinBox>("spinEnd")->value(), 0);
    plot->replot();
}

void TestGraphs::nameColourAndScalingReachTheGraph()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}});
    DataModel *m = pw.model();
    QCustomPlot *plot = pw.plot();
    // The line width set here shows up as width 2 in the decorator pen after the colour edit.
    pw.child<QSpinBox>("spinLineWidth")->setValue(2);

    m->setData(m->index(1, DataModel::ColName), QStringLiteral("Ток"), Qt::EditRole);
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("Ток"));

    m->setData(m->index(0, DataModel::ColColour), QStringLiteral("#123456"), Qt::EditRole);
    QCOMPARE(plot->graph(0)->pen().color(), QColor("#123456"));
    QCOMPARE(plot->graph(0)->selectionDecorator()->pen().color(), QColor("#123456"));
    QCOMPARE(plot->graph(0)->selectionDecorator()->pen().widthF(), 2.0);

    m->setData(m->index(1, DataModel::ColMultiplier), 10.0, Qt::EditRole);
    // Row 1 holds 4, 5, 6, so a multiplier of 10 turns its third value into 60.
    QCOMPARE(plot->graph(1)->data()->at(2)->value, 60.0);
    // Rescaled to the new values, with the margin.
    QCOMPARE(plot->yAxis->range().upper, 60 + 59 * 0.025);
}

void TestGraphs::disabledRowIsHiddenWhileActionIsOn()
{
    PlotWindow pw;
    pw.load({{1, 2}, {3, 4}});
    auto *table = pw.child<QTableView>("tableView");
    // With the action checked, hide({1}) hides table row 1 and its graph.
    pw.w().hideInactiveAction->setChecked(true);
    pw.hide({1});
    QVERIFY(table->isRowHidden(1));
    QVERIFY(!table->isRowHidden(0));
    QVERIFY(!pw.plot()->graph(1)->visible());

    pw.w().hideInactiveAction->setChecked(false);
    // Unchecking the action alone leaves row 1 hidden. Only the next hide({1}) call shows it
    // again.
    QVERIFY(table->isRowHidden(1));
    pw.hide({1});
    QVERIFY(!table->isRowHidden(1));
}

void TestGraphs::alternateAxisUnlinksOnlyWhileUsed()
{
    PlotWindow pw;
    pw.load({{1, 2}, {3, 4}, {5, 6}});
    DataModel *m = pw.model();
    QCustomPlot *plot = pw.plot();
    // Sets the alternate-axis check of one row through the model's CheckStateRole.
    auto setAlt = [&](int row, bool on) {
        m->setData(m->index(row, DataModel::ColAltAxis), on, Qt::CheckStateRole);
    };
    // Sets the left axis to -7..7 and reports whether the right axis followed, which is the case
    // only while the two are linked.
    auto linked = [&] {
        plot->yAxis->setRange(-7, 7);
        return plot->yAxis2->range() == QCPRange(-7, 7);
    };
    QVERIFY(linked());

    setAlt(0, true);
    QCOMPARE(plot->graph(0)->valueAxis(), plot->yAxis2);
    QVERIFY(!linked());
    // While a graph uses the right axis, vertical dragging moves both axes.
    QCOMPARE(plot->axisRect(0)->rangeDragAxes(Qt::Vertical), (QList<QCPAxis *>{plot->yAxis, plot->yAxis2}));

    setAlt(1, true);
    QVERIFY(!linked());
    setAlt(0, false);
    QCOMPARE(plot->graph(0)->valueAxis(), plot->yAxis);
    // Graph 1 still sits on the right axis, so its range stays its own.
    QVERIFY(!linked());
    setAlt(1, false);
    QVERIFY(linked());
    // Once no graph uses the right axis, drag and zoom act on the left axis alone.
    QCOMPARE(plot->axisRect(0)->rangeDragAxes(Qt::Vertical), (QList<QCPAxis *>{plot->yAxis}));
    QCOMPARE(plot->axisRect(0)->rangeZoomAxes(Qt::Vertical), (QList<QCPAxis *>{plot->yAxis}));
}

void TestGraphs::startingOnAlternateAxisUnlinksIt()
{
    PlotWindow pw;
    QVector<LogParam *> params = ParamFactory::makeList({{1, 2}, {300, 400}});
    params[1]->altAxis = true;
    pw.load(params);
    QCustomPlot *plot = pw.plot();
    QCOMPARE(plot->graph(1)->valueAxis(), plot->yAxis2);
    // Each axis was rescaled to its own graph: 350 lies within graph 1's range on the right axis
    // but not on the left one.
    QVERIFY(plot->yAxis2->range().contains(350));
    QVERIFY(!plot->yAxis->range().contains(350));

    // A following log without such a graph links the axes again.
    pw.load({{1, 2}});
    // After a load without any alternate-axis graph, the right axis follows the left again.
    plot->yAxis->setRange(-3, 3);
    QCOMPARE(plot->yAxis2->range(), QCPRange(-3, 3));
}

void TestGraphs::rescaleAddsMarginOnlyToVisibleData()
{
    PlotWindow pw;
    pw.load({{0, 100}, {0, 50}});
    QCustomPlot *plot = pw.plot();
    // Graph 1 moves to the left axis of a second axis rect. The axis is preset to 3..4 so the
    // rescale must replace that range.
    QCPAxisRect *extra = pw.w().createAxisRect();
    QCPAxis *extraLeft = extra->axis(QCPAxis::atLeft);
    extraLeft->setRange(3, 4);
    pw.moveToLayer(1, extra, 1);
    pw.call("autoRescale");
    // Graph 0 alone spans 0..100, widened by 2.5 on each side. Graph 1's 0..50 becomes
    // -1.25..51.25 on the extra axis.
    QCOMPARE(plot->yAxis->range(), QCPRange(-2.5, 102.5));
    QCOMPARE(extraLeft->range(), QCPRange(-1.25, 51.25));

    // An axis without graphs, and one whose graphs are all hidden, keep their ranges.
    plot->graph(1)->setVisible(false);
    extraLeft->setRange(3, 4);
    extra->axis(QCPAxis::atRight)->setRange(5, 6);
    // Rescaling a second time checks that a repeated pass also leaves the untouched ranges and the
    // main axis as they were.
    pw.call("autoRescale");
    pw.call("autoRescale");
    QCOMPARE(extraLeft->range(), QCPRange(3, 4));
    QCOMPARE(plot->yAxis->range(), QCPRange(-2.5, 102.5));

    // With Y autoscaling unchecked, a rescale leaves the value axis where it was set.
    pw.child<QCheckBox>("checkAutoscaleY")->setChecked(false);
    plot->yAxis->setRange(7, 8);
    pw.call("autoRescale");
    QCOMPARE(plot->yAxis->range(), QCPRange(7, 8));
}

void TestGraphs::rangeCheckColoursAndEmits()
{
    PlotWindow pw;
    pw.load({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    QSignalSpy spy(&pw.w(), &MainWindow::rangeChanged);
    auto *begin = pw.child<QSpinBox>("spinBegin");
    auto *end = pw.child<QSpinBox>("spinEnd");
    begin->setValue(10);
    // A begin of 10 and an end of 10 are refused: no signal is sent, and both boxes turn red.
    end->setValue(10);
    pw.call("changeRange");
    QCOMPARE(spy.count(), 0);
    QCOMPARE(begin->styleSheet(), QStringLiteral("background: #fe6469;"));
    QCOMPARE(end->styleSheet(), QStringLiteral("background: #fe6469;"));

    end->setValue(12);
    pw.call("changeRange");
    QCOMPARE(spy.count(), 1);
    // 10..12 is accepted. The signal carries 10, 12, 10, and the scan box is limited to 10..12.
    QCOMPARE(spy.at(0), (QList<QVariant>{10, 12, 10}));
    QCOMPARE(begin->styleSheet(), QStringLiteral("background: white;"));
    auto *scan = pw.child<QSpinBox>("spinScan");
    QCOMPARE(scan->minimum(), 10);
    QCOMPARE(scan->maximum(), 12);
    // The model took the range, and the graph was rebuilt from it.
    QCOMPARE(pw.plot()->graph(0)->data()->size(), 3);
}

void TestGraphs::showAllResetsRange()
{
    PlotWindow pw;
    pw.load({{0, 1, 2, 3, 4, 5}});
    pw.child<QSpinBox>("spinBegin")->setValue(2);
    pw.child<QSpinBox>("spinEnd")->setValue(3);
    pw.call("changeRange");
    QSignalSpy spy(&pw.w(), &MainWindow::rangeChanged);
    pw.child<QPushButton>("btnShowAll")->click();
    QCOMPARE(spy.count(), 1);
    // Show All emits once with the full range 0..5 and restores all six points.
    QCOMPARE(spy.at(0), (QList<QVariant>{0, 5, 0}));
    QCOMPARE(pw.plot()->graph(0)->data()->size(), 6);
}

void TestGraphs::noneTimeLineShowsEpoch()
{
    PlotWindow pw;
    auto *edit = pw.child<QDateTimeEdit>("timeEdit");
    edit->setDateTime(QDateTime(QDate(2020, 5, 5), QTime(1, 2, 3)));
    // Choosing entry 0 of the time-line selector sets the time edit to the epoch, whatever it held
    // before.
    pw.call("on_selectTimeLine_currentIndexChanged", "int", 0);
    QCOMPARE(edit->dateTime(), QDateTime::fromSecsSinceEpoch(0));
}

VORANTIX_TEST_MAIN(TestGraphs)
#include "tst_graphs.moc"
