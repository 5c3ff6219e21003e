/*
 * Checks how a Graph paints its legend icon. Each test puts a LegendProbe on the default axes of a
 * fresh QCustomPlot and sets its pen, selection, line style or scatter style. paint() then draws
 * only the icon into a white 40×18 image, and the test samples single pixels or counts them with
 * rowsOf. Counting down column 16 gives the thickness in pixels of the horizontal legend line.
 */
#include "plot/graph.h"

#include "testapp.h"

#include <QtTest>

// Exposes the legend symbol so it can be painted into an image.
class LegendProbe : public Graph
{
public:
    using Graph::Graph;
    using Graph::drawLegendIcon;
};

class TestGraph : public QObject
{
    Q_OBJECT
private slots:
    void legendLineIsThickInGraphPen();
    void legendLineTakesSelectionPenWhileSelected();
    void noLineStyleDrawsNoLegendLine();
    void scatterSymbolIsDrawnWithoutLine();

private:
    QImage paint(LegendProbe *graph) const;
};

namespace {
// The icon is 32 wide inside a 40-wide image, so 8 columns to the right of the icon show whether
// anything is drawn past its right edge.
const QRectF iconRect(0, 0, 32, 18);
const QColor own("#ff0000");
const QColor highlight("#0000ff");

// Counts the pixels in column x whose colour equals colour exactly. For a horizontal line, the
// count is the line's thickness in pixels.
int rowsOf(const QImage &image, int x, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixelColor(x, y) == colour;
    return n;
}
} // namespace

// Ends the painter before returning, because the image must not be read while a painter is still
// active on it.
QImage TestGraph::paint(LegendProbe *graph) const
{
    QImage image(40, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QCPPainter painter(&image);
    graph->drawLegendIcon(&painter, iconRect);
    painter.end();
    return image;
}

void TestGraph::legendLineIsThickInGraphPen()
{
    QCustomPlot plot;
    auto *graph = new LegendProbe(plot.xAxis, plot.yAxis);
    // With antialiasing off, the line has no blended edge pixels, so exact colour counts give its
    // full thickness.
    graph->setAntialiased(false);
    graph->setPen(QPen(own, 1));
    const QImage image = paint(graph);
    // Three rows from a 1-pixel pen means the legend line is drawn thicker than the graph's own
    // line. Row 9 is the middle of the 18-pixel icon.
    QCOMPARE(rowsOf(image, 16, own), 3);
    QCOMPARE(image.pixelColor(16, 9), own);
    // The line runs 5 pixels past the icon's right edge.
    QCOMPARE(image.pixelColor(35, 9), own);
    // Column 39 stays white, so the overshoot stops before the image's last column.
    QCOMPARE(image.pixelColor(39, 9), QColor(Qt::white));
    // The graph itself keeps its 1-pixel pen.
    QCOMPARE(graph->pen().widthF(), 1.0);
}

void TestGraph::legendLineTakesSelectionPenWhileSelected()
{
    QCustomPlot plot;
    auto *graph = new LegendProbe(plot.xAxis, plot.yAxis);
    graph->setAntialiased(false);
    graph->setPen(QPen(own, 1));
    auto *decorator = new QCPSelectionDecorator;
    decorator->setPen(QPen(highlight, 1));
    graph->setSelectionDecorator(decorator);
    // Three points, so the selection range 0..3 below covers every one of them.
    graph->setData({0, 1, 2}, {1, 2, 3});

    // While all points are selected, the legend line is drawn entirely in the decorator's pen,
    // with no pixels in the graph's own colour.
    graph->setSelection(QCPDataSelection(QCPDataRange(0, 3)));
    QImage image = paint(graph);
    QCOMPARE(rowsOf(image, 16, highlight), 3);
    QCOMPARE(rowsOf(image, 16, own), 0);

    // An empty selection brings back the graph's own pen for the legend line.
    graph->setSelection(QCPDataSelection());
    image = paint(graph);
    QCOMPARE(rowsOf(image, 16, own), 3);
    QCOMPARE(rowsOf(image, 16, highlight), 0);
}

void TestGraph::noLineStyleDrawsNoLegendLine()
{
    QCustomPlot plot;
    auto *graph = new LegendProbe(plot.xAxis, plot.yAxis);
    graph->setPen(QPen(own, 1));
    graph->setLineStyle(QCPGraph::lsNone);
    const QImage image = paint(graph);
    // Every column must be white from top to bottom: without a line style, nothing at all is
    // painted.
    for (int x = 0; x < image.width(); ++x)
        QCOMPARE(rowsOf(image, x, QColor(Qt::white)), image.height());
}

void TestGraph::scatterSymbolIsDrawnWithoutLine()
{
    QCustomPlot plot;
    auto *graph = new LegendProbe(plot.xAxis, plot.yAxis);
    graph->setAntialiased(false);
    graph->setAntialiasedScatters(false);
    graph->setPen(QPen(own, 1));
    graph->setLineStyle(QCPGraph::lsNone);
    // A 6-pixel disc at the icon's centre (16, 9) is drawn. Columns 2 and 30 staying white show
    // that no line reaches toward the icon's edges.
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
    const QImage image = paint(graph);
    QCOMPARE(image.pixelColor(16, 9), own);
    QCOMPARE(image.pixelColor(2, 9), QColor(Qt::white));
    QCOMPARE(image.pixelColor(30, 9), QColor(Qt::white));
}

VORANTIX_TEST_MAIN(TestGraph)
#include "tst_graph.moc"
