// Tick labels stay inside the plot at both ends of every layer, and all layers keep
// one left and one right margin, so their time axes stay aligned.
#include "plotwindow.h"
#include "testapp.h"

#include <QImage>

class TestLayerMargins : public QObject
{
    Q_OBJECT
private slots:
    void labelsInsideAndLayersAligned_data();
    void labelsInsideAndLayersAligned();
    void ordinaryLabelsKeepTheFixedMargins();
    void takenOutLayerNoLongerWidens();
};

namespace {

// Builds a failure message naming the axis type as a number, the layer's "id" property, the label
// and its box.
QString describe(QCPAxis *axis, const QString &label, const QRect &box)
{
    return QStringLiteral("axis %1 of layer %2, label \"%3\" at %4,%5 %6x%7")
        .arg(axis->axisType())
        .arg(axis->axisRect()->property("id").toInt())
        .arg(label)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// Where QCustomPlot puts a tick label: centred on its tick, outside the axis.
QRect labelBox(QCPAxis *axis, double tick, const QString &label)
{
    // The box takes its size from the tick label font; gap adds axis offset, outward tick length
    // and label padding, the distance from the axis rect's edge to the label.
    const QFontMetrics metrics(axis->tickLabelFont());
    const QSize size = metrics.boundingRect(label).size();
    const int pixel = qRound(axis->coordToPixel(tick));
    const int gap = axis->offset() + axis->tickLengthOut() + axis->tickLabelPadding();
    const QRect rect = axis->axisRect()->rect();
    switch (axis->axisType()) {
    case QCPAxis::atLeft:
        return QRect(rect.left() - gap - size.width(), pixel - size.height() / 2, size.width(), size.height());
    case QCPAxis::atRight:
        return QRect(rect.right() + gap, pixel - size.height() / 2, size.width(), size.height());
    case QCPAxis::atTop:
        return QRect(pixel - size.width() / 2, rect.top() - gap - size.height(), size.width(), size.height());
    case QCPAxis::atBottom:
        // Bottom labels share the return after the switch, which also serves any other axis type.
        break;
    }
    return QRect(pixel - size.width() / 2, rect.bottom() + gap, size.width(), size.height());
}

// Three graphs, one per layer, as a move leaves them.
void stackThree(PlotWindow &pw)
{
    // Three parameters start on one layer; two new axis rects are created and parameters 1 and 2
    // moved into them, one each.
    pw.load({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    QCPAxisRect *l1 = pw.w().createAxisRect();
    QCPAxisRect *l2 = pw.w().createAxisRect();
    pw.moveToLayer(1, l1, 1);
    pw.moveToLayer(2, l2, 2);
    // The layer rules are restored by any closing step; the minimal-height switch runs one.
    pw.child<QCheckBox>("checkPlotMinimalSize")->setChecked(false);
    pw.call("changePlotMinSize");
}

bool columnIsBlank(const QImage &image, int x)
{
    // The rendered background is pure white, so any other pixel in the column counts as ink.
    const QRgb background = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != background)
            return false;
    }
    return true;
}

} // namespace

void TestLayerMargins::labelsInsideAndLayersAligned_data()
{
    QTest::addColumn<double>("timeLower");
    QTest::addColumn<double>("timeUpper");
    QTest::addColumn<double>("valueLower");
    QTest::addColumn<double>("valueUpper");
    QTest::addColumn<int>("layerWithTheValues");
    // The first row's time range is only 4.5e-9 wide (from -1.504e-3 to -1.5039955e-3), yet the
    // 50-pixel margins still hold its labels; the other rows need wider ones.
    QTest::addColumn<bool>("wider"); // labels that fixed 50 px margins cut off
    QTest::newRow("ns wide at -1.5 ms") << -1.504e-3 << -1.5039955e-3 << 0.0 << 10.0 << 0 << false;
    QTest::newRow("large values, first layer") << 0.0 << 1000.0 << -123456789.5 << -123456788.0 << 0 << true;
    QTest::newRow("large values, last layer") << 0.0 << 1000.0 << 9.87654321e11 << 9.87654321e11 + 1.0 << 2 << true;
    QTest::newRow("long time labels at the ends") << -1000000.000001 << -1000000.0 << 0.0 << 10.0 << 0 << true;
    QTest::newRow("both") << -1.504e-3 << -1.5039955e-3 << -123456789.5 << -123456788.0 << 1 << true;
}

void TestLayerMargins::labelsInsideAndLayersAligned()
{
    QFETCH(double, timeLower);
    QFETCH(double, timeUpper);
    QFETCH(double, valueLower);
    QFETCH(double, valueUpper);
    QFETCH(int, layerWithTheValues);
    QFETCH(bool, wider);
    PlotWindow pw;
    QCustomPlot *plot = pw.plot();
    plot->resize(900, 600);
    stackThree(pw);
    QCOMPARE(plot->axisRectCount(), 3);

    plot->xAxis->setRange(timeLower, timeUpper);
    // Only the chosen layer gets the large values; the others run from 0 to 1.
    for (int i = 0; i < plot->axisRectCount(); ++i) {
        QCPAxisRect *layer = plot->axisRect(i);
        const bool large = i == layerWithTheValues;
        layer->axis(QCPAxis::atLeft)->setRange(large ? valueLower : 0.0, large ? valueUpper : 1.0);
        layer->axis(QCPAxis::atRight)->setRange(large ? valueLower : 0.0, large ? valueUpper : 1.0);
    }
    // The plot is rendered at its own size so the same layout gives both the tick labels checked
    // and the image for the edge columns.
    const QImage image = plot->toPixmap(900, 600).toImage();

    const QRect bounds(0, 0, plot->width(), plot->height());
    for (QCPAxisRect *layer : plot->axisRects()) {
        // Every layer's left and right edges must equal layer 0's, which keeps their time axes
        // aligned.
        QCOMPARE(layer->rect().left(), plot->axisRect(0)->rect().left());
        QCOMPARE(layer->rect().right(), plot->axisRect(0)->rect().right());
        for (QCPAxis *axis : layer->axes()) {
            // Hidden axes and axes without tick labels draw no labels, so nothing of theirs needs
            // to fit.
            if (!axis->visible() || !axis->tickLabels())
                continue;
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            QVERIFY(!labels.isEmpty());
            for (int t = 0; t < ticks.size(); ++t) {
                const QRect box = labelBox(axis, ticks.at(t), labels.at(t));
                QVERIFY2(bounds.contains(box), qPrintable(describe(axis, labels.at(t), box)));
            }
        }
    }
    // Nothing is drawn up to the plot's left and right edges, which cut it off.
    for (int x : {0, 1, image.width() - 2, image.width() - 1})
        QVERIFY2(columnIsBlank(image, x), qPrintable(QStringLiteral("ink in column %1").arg(x)));
    if (wider)
        QVERIFY(plot->axisRect(0)->margins().left() > 50);
}

void TestLayerMargins::ordinaryLabelsKeepTheFixedMargins()
{
    PlotWindow pw;
    QCustomPlot *plot = pw.plot();
    plot->resize(900, 600);
    pw.w().createAxisRect();
    plot->xAxis->setRange(0, 1000);
    plot->yAxis->setRange(-5, 5);
    plot->replot();
    // With ordinary labels every layer keeps 50 pixels left and right and none above or below.
    for (QCPAxisRect *layer : plot->axisRects())
        QCOMPARE(layer->margins(), QMargins(50, 0, 50, 0));
}

void TestLayerMargins::takenOutLayerNoLongerWidens()
{
    PlotWindow pw;
    QCustomPlot *plot = pw.plot();
    plot->resize(900, 600);
    stackThree(pw);
    QCPAxisRect *l2 = plot->axisRect(2);
    plot->xAxis->setRange(0, 1000);
    // Only layer 2 holds the large values, yet layer 0's margin must grow with it.
    l2->axis(QCPAxis::atLeft)->setRange(-123456789.5, -123456788.0);
    plot->replot();
    QVERIFY(plot->axisRect(0)->margins().left() > 50);

    // Once layer 2 is taken out, every remaining layer's left margin must fall back to 50.
    pw.hide({2});
    QCOMPARE(plot->axisRectCount(), 2);
    plot->replot();
    for (QCPAxisRect *layer : plot->axisRects())
        QCOMPARE(layer->margins().left(), 50);
    pw.show({2});
    QCOMPARE(plot->axisRectCount(), 3);
    // The range is set again after the layer returns, and all three layers must then share one
    // widened left margin.
    l2->axis(QCPAxis::atLeft)->setRange(-123456789.5, -123456788.0);
    plot->replot();
    const int left = plot->axisRect(0)->margins().left();
    QVERIFY(left > 50);
    for (QCPAxisRect *layer : plot->axisRects())
        QCOMPARE(layer->margins().left(), left);
}

VORANTIX_TEST_MAIN(TestLayerMargins)
#include "tst_layermargins.moc"
