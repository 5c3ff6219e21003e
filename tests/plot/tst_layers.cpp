/*
 * Checks how the plot window stacks graphs into layers, where each layer is an axis rect. The
 * behaviours covered are new layers entering above the time-title row, a time axis shared by every
 * layer, layers taken out when their last visible graph is hidden and returned in id order, reset
 * to one layer, the minimal-height switch, and deletion of empty layers. Each slot builds its own
 * PlotWindow and drives it through the helper's load, createAxisRect, moveToLayer, hide and show
 * calls. Where the layer rules must be applied before checking, a closing step such as
 * changePlotMinSize is called by name.
 */
#include "plotwindow.h"
#include "testapp.h"

#include "data/configentry.h"

class TestLayers : public QObject
{
    Q_OBJECT
private slots:
    void oneLayerLogShowsSubGridAndTimeLabels();
    void newLayerGoesAboveTimeTitleWithItsOwnSetup();
    void timeRangeIsSharedByAllLayers();
    void hidingLastGraphTakesLayerOut();
    void firstLayerIsNeverTakenOut();
    void layersComeBackInIdOrderAboveTitle();
    void returningLowestLayerTakesTimeLabels();
    void resetLayoutPutsEveryGraphOnFirstLayer();
    void minimalHeightFollowsSwitchAndSpin();
    void closingStepsDeleteEmptyLayers();

private:
    // Three rows, one per layer: row i on layer i.
    void stackThree(PlotWindow &pw, QCPAxisRect *&l1, QCPAxisRect *&l2);
};

// Loads three rows of three samples each and creates two extra rects. Rows 1 and 2 are moved onto
// those rects with layer numbers 1 and 2, while row 0 stays on the first rect. l1 and l2 are
// returned through the reference parameters so callers can compare rect pointers later.
void TestLayers::stackThree(PlotWindow &pw, QCPAxisRect *&l1, QCPAxisRect *&l2)
{
    pw.load({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    l1 = pw.w().createAxisRect();
    l2 = pw.w().createAxisRect();
    pw.moveToLayer(1, l1, 1);
    pw.moveToLayer(2, l2, 2);
    // The layer rules are restored by any closing step; the minimal-height switch runs one.
    pw.child<QCheckBox>("checkPlotMinimalSize")->setChecked(false);
    pw.call("changePlotMinSize");
    // A count of three shows that the closing step kept all three layers, because each still holds
    // one visible graph.
    QCOMPARE(pw.plot()->axisRectCount(), 3);
}

// With a single layer, that layer is the lowest one, so it shows the time tick labels and both
// sub-grids. Its legend lists the two loaded graphs.
void TestLayers::oneLayerLogShowsSubGridAndTimeLabels()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {3, 2, 1}});
    QCustomPlot *plot = pw.plot();
    QCOMPARE(plot->axisRectCount(), 1);
    QVERIFY(plot->xAxis->tickLabels());
    QVERIFY(plot->xAxis->grid()->subGridVisible());
    QVERIFY(plot->yAxis->grid()->subGridVisible());
    QCOMPARE(PlotWindow::legendOf(plot->axisRect(0))->itemCount(), 2);
    QVERIFY(pw.lowestCarriesTimeLabels());
}

// The first rect created gets id 1 and goes to layout row 2, which pushes the time title down to
// row 3. A second rect gets id 2 and moves the title to row 4, so the title always stays below the
// layers.
void TestLayers::newLayerGoesAboveTimeTitleWithItsOwnSetup()
{
    PlotWindow pw;
    QCustomPlot *plot = pw.plot();
    QCPAxisRect *rect = pw.w().createAxisRect();
    QCOMPARE(rect->property("id").toInt(), 1);
    QCOMPARE(pw.layoutRow(rect), 2);
    QCOMPARE(pw.layoutRow(pw.w().xTitle), 3);
    QCOMPARE(pw.w().createAxisRect()->property("id").toInt(), 2);
    QCOMPARE(pw.layoutRow(pw.w().xTitle), 4);

    // A new rect is not the lowest layer here, so its bottom tick labels stay off. Its right axis
    // shows tick labels.
    QVERIFY(!rect->axis(QCPAxis::atBottom)->tickLabels());
    QVERIFY(rect->axis(QCPAxis::atRight)->tickLabels());
    // Left and right are shared by all layers and grow for wide labels from 50 px.
    QCOMPARE(rect->autoMargins(), QCP::msLeft | QCP::msRight);
    QCOMPARE(rect->minimumMargins(), QMargins(50, 0, 50, 0));
    QCOMPARE(rect->margins(), QMargins(50, 0, 50, 0));
    // Every axis of a layer can be selected by its line or its tick labels, and is drawn with a
    // black pen of width 2 while selected.
    for (QCPAxis *axis : rect->axes()) {
        QCOMPARE(axis->selectableParts(), QCPAxis::spAxis | QCPAxis::spTickLabels);
        QCOMPARE(axis->selectedBasePen(), QPen(Qt::black, 2));
    }
    // Each layer gets its own legend in its inset layout, pinned top-left and filled columns
    // first, on the plot layer named "legend".
    QCPLegend *legend = PlotWindow::legendOf(rect);
    QVERIFY(legend);
    QVERIFY(legend->visible());
    QCOMPARE(legend->layer()->name(), QStringLiteral("legend"));
    QCOMPARE(legend->font().pointSize(), 12);
    QCOMPARE(legend->borderPen(), QPen(QColor(100, 100, 100), 1, Qt::DashLine));
    QCOMPARE(legend->brush().color(), QColor(255, 255, 255, 200));
    QCOMPARE(legend->fillOrder(), QCPLayoutGrid::foColumnsFirst);
    QCOMPARE(rect->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignLeft);
    Q_UNUSED(plot);
}

// The time axes are linked both ways, so a range set on the first layer's axis or on the new
// layer's axis shows on the other.
void TestLayers::timeRangeIsSharedByAllLayers()
{
    PlotWindow pw;
    QCustomPlot *plot = pw.plot();
    QCPAxisRect *rect = pw.w().createAxisRect();
    plot->xAxis->setRange(10, 20);
    QCOMPARE(rect->axis(QCPAxis::atBottom)->range(), QCPRange(10, 20));
    rect->axis(QCPAxis::atBottom)->setRange(30, 70);
    QCOMPARE(plot->xAxis->range(), QCPRange(30, 70));
    // The top axis follows the bottom one on each layer.
    QCOMPARE(rect->axis(QCPAxis::atTop)->range(), QCPRange(30, 70));
}

// Hiding row 2 empties l2: it leaves the axis-rect list, turns invisible and loses its legend
// entry. The time title moves back up one row to row 3.
void TestLayers::hidingLastGraphTakesLayerOut()
{
    PlotWindow pw;
    QCPAxisRect *l1, *l2;
    stackThree(pw, l1, l2);
    QCustomPlot *plot = pw.plot();
    QVERIFY(pw.lowestCarriesTimeLabels());

    pw.hide({2});
    QCOMPARE(plot->axisRectCount(), 2);
    QVERIFY(!plot->axisRects().contains(l2));
    QVERIFY(!l2->visible());
    QCOMPARE(PlotWindow::legendOf(l2)->itemCount(), 0);
    QVERIFY(pw.lowestCarriesTimeLabels());
    QCOMPARE(pw.layoutRow(pw.w().xTitle), 3);

    // With only the first layer left, it takes the time labels and shows the sub-grid again.
    pw.hide({1, 2});
    QCOMPARE(plot->axisRectCount(), 1);
    QVERIFY(pw.lowestCarriesTimeLabels());
    QVERIFY(plot->xAxis->grid()->subGridVisible());
    // Taken out, not deleted: the graph keeps its layer.
    QCOMPARE(plot->graph(1)->keyAxis()->axisRect(), l1);
}

// Hiding row 0 empties the first layer's legend, yet the rect stays at index 0 and all three
// layers remain.
void TestLayers::firstLayerIsNeverTakenOut()
{
    PlotWindow pw;
    QCPAxisRect *l1, *l2;
    stackThree(pw, l1, l2);
    QCPAxisRect *first = pw.plot()->axisRect(0);
    pw.hide({0});
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    QCOMPARE(pw.plot()->axisRect(0), first);
    QCOMPARE(PlotWindow::legendOf(first)->itemCount(), 0);
    QCOMPARE(PlotWindow::legendOf(l1)->itemCount(), 1);
}

// Hidden layers are returned in id order and inserted above the time title, not at row id + 1. The
// sub-grid is off once three layers are shown, as it is for two layers in
// closingStepsDeleteEmptyLayers.
void TestLayers::layersComeBackInIdOrderAboveTitle()
{
    PlotWindow pw;
    QCPAxisRect *l1, *l2;
    stackThree(pw, l1, l2);
    QCustomPlot *plot = pw.plot();
    pw.hide({1, 2});
    QCOMPARE(plot->axisRectCount(), 1);

    // Layer 2 alone would return to row "id" + 1 = 3, below the time title.
    pw.show({0, 2});
    QCOMPARE(plot->axisRectCount(), 2);
    QCOMPARE(plot->axisRect(1), l2);
    QVERIFY(l2->visible());
    QCOMPARE(pw.layoutRow(pw.w().xTitle), plot->plotLayout()->rowCount() - 1);
    QCOMPARE(PlotWindow::legendOf(l2)->itemCount(), 1);
    QVERIFY(pw.lowestCarriesTimeLabels());

    pw.show({0, 1, 2});
    QCOMPARE(plot->axisRectCount(), 3);
    QCOMPARE(plot->axisRect(1), l1);
    QCOMPARE(plot->axisRect(2), l2);
    QCOMPARE(pw.layoutRow(pw.w().xTitle), 4);
    QVERIFY(pw.lowestCarriesTimeLabels());
    QVERIFY(!plot->xAxis->grid()->subGridVisible());
}

// While l2 is out, l1 is the lowest layer and carries the time labels. When l2 returns, the labels
// pass to l2, and the cursor line is re-anchored to run from the top rect down to l2.
void TestLayers::returningLowestLayerTakesTimeLabels()
{
    PlotWindow pw;
    QCPAxisRect *l1, *l2;
    stackThree(pw, l1, l2);
    pw.hide({2});
    QVERIFY(l1->axis(QCPAxis::atBottom)->tickLabels());
    pw.show({0, 1, 2});
    QVERIFY(!l1->axis(QCPAxis::atBottom)->tickLabels());
    QVERIFY(l2->axis(QCPAxis::atBottom)->tickLabels());
    QCOMPARE(pw.w().cursorLine->end->axisRect(), l2);
    QCOMPARE(pw.w().cursorLine->start->axisRect(), pw.plot()->axisRect(0));
}

// Row 2 is set to the alternate axis, and row 1 is hidden and disabled. Reset must then put every
// graph on the first rect's bottom and left axes with layer 0 and altAxis cleared.
void TestLayers::resetLayoutPutsEveryGraphOnFirstLayer()
{
    PlotWindow pw;
    QCPAxisRect *l1, *l2;
    stackThree(pw, l1, l2);
    QCustomPlot *plot = pw.plot();
    pw.param(2)->altAxis = true;
    pw.hide({1});
    pw.param(1)->enabled = false;

    pw.call("on_actionReset_layout_triggered");
    QCOMPARE(plot->axisRectCount(), 1);
    QCPAxisRect *first = plot->axisRect(0);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(plot->graph(row)->keyAxis(), first->axis(QCPAxis::atBottom));
        QCOMPARE(plot->graph(row)->valueAxis(), first->axis(QCPAxis::atLeft));
        QCOMPARE(pw.param(row)->layer, 0);
        QVERIFY(!pw.param(row)->altAxis);
    }
    // Reset leaves the enabled flag alone, so row 1 stays off and its graph is not listed in the
    // legend.
    QVERIFY(!pw.param(1)->enabled);
    // The legend keeps listing visible graphs only.
    QCPLegend *legend = PlotWindow::legendOf(first);
    QCOMPARE(legend->itemCount(), 2);
    QVERIFY(!legend->hasItemWithPlottable(plot->graph(1)));
    QVERIFY(pw.lowestCarriesTimeLabels());
    QVERIFY(plot->xAxis->grid()->subGridVisible());
}

// The spin box is enabled only while the switch is on. Switching on applies the spin value (250 at
// start) as the plot's minimum height, switching off sets it to 0, and switching on again restores
// the last value, here 400.
void TestLayers::minimalHeightFollowsSwitchAndSpin()
{
    PlotWindow pw;
    auto *check = pw.child<QCheckBox>("checkPlotMinimalSize");
    auto *spin = pw.child<QSpinBox>("spinMinimalSize");
    QVERIFY(!spin->isEnabled());

    check->setChecked(true);
    QVERIFY(spin->isEnabled());
    QCOMPARE(pw.plot()->minimumHeight(), 250);
    spin->setValue(400);
    QCOMPARE(pw.plot()->minimumHeight(), 400);
    QCOMPARE(pw.plot()->minimumWidth(), 0);

    check->setChecked(false);
    QVERIFY(!spin->isEnabled());
    QCOMPARE(pw.plot()->minimumHeight(), 0);
    check->setChecked(true);
    QCOMPARE(pw.plot()->minimumHeight(), 400);
}

// The second created rect gets no graph; only the cursor line's end is anchored to it. The closing
// step still deletes it, which the QPointer shows by becoming null, and leaves two rects in a
// four-row layout.
void TestLayers::closingStepsDeleteEmptyLayers()
{
    PlotWindow pw;
    pw.load({{1, 2, 3}, {4, 5, 6}});
    QCustomPlot *plot = pw.plot();
    QCPAxisRect *l1 = pw.w().createAxisRect();
    QPointer<QCPAxisRect> empty = pw.w().createAxisRect();
    pw.moveToLayer(1, l1, 1);
    pw.w().cursorLine->end->setAxisRect(empty);

    pw.call("changePlotMinSize");
    QVERIFY(empty.isNull());
    QCOMPARE(plot->axisRectCount(), 2);
    QCOMPARE(plot->plotLayout()->rowCount(), 4);
    QVERIFY(pw.lowestCarriesTimeLabels());
    QVERIFY(!plot->xAxis->grid()->subGridVisible());
}

VORANTIX_TEST_MAIN(TestLayers)
#include "tst_layers.moc"
