/*
 * Checks that the sampling Graph uses for long lines gives exactly the same points as
 * QCustomPlot's own QCPGraph sampling. ProbeGraph runs both samplings on the same data container.
 * Each data row builds up to a million points with a fixed random seed, occasional spikes,
 * optionally uneven keys, a reversed axis and a given plot width. After one replot, the two
 * outputs are compared point by point with exact equality.
 */
#include "plot/graph.h"

#include "testapp.h"

#include <QtTest>

#include <cmath>
#include <random>

namespace {

// Exposes both samplings of the same graph.
class ProbeGraph : public Graph
{
public:
    using Graph::Graph;
    // The unqualified call resolves through Graph. reference() names QCPGraph:: explicitly and so
    // bypasses any override Graph has.
    QVector<QCPGraphData> threaded() const
    {
        QVector<QCPGraphData> out;
        getOptimizedLineData(&out, mDataContainer->constBegin(), mDataContainer->constEnd());
        return out;
    }
    QVector<QCPGraphData> reference() const
    {
        QVector<QCPGraphData> out;
        QCPGraph::getOptimizedLineData(&out, mDataContainer->constBegin(), mDataContainer->constEnd());
        return out;
    }
};

} // namespace

// Long graphs are sampled on several threads; what they draw must not change.
class TestGraphSampling : public QObject
{
    Q_OBJECT
private slots:
    void sameLineDataAsOneThread_data();
    void sameLineDataAsOneThread();
};

void TestGraphSampling::sameLineDataAsOneThread_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("jitteredKeys");
    QTest::addColumn<int>("width");
    QTest::newRow("1 ms steps") << 1000000 << 1.0 << false << false << 1164;
    QTest::newRow("1024 per second") << 600000 << 1000.0 / 1024 << false << false << 997;
    QTest::newRow("reversed axis") << 500000 << 0.5 << true << false << 800;
    QTest::newRow("uneven keys") << 700000 << 0.1 << false << true << 640;
    QTest::newRow("narrow plot") << 450000 << 2.0 << false << false << 60;
    QTest::newRow("wide plot") << 450000 << 1.0 << false << false << 1900;
}

void TestGraphSampling::sameLineDataAsOneThread()
{
    QFETCH(int, points);
    QFETCH(double, step);
    QFETCH(bool, reversed);
    QFETCH(bool, jitteredKeys);
    QFETCH(int, width);
    QCustomPlot plot;
    // Unshown, the plot takes its size from the viewport alone.
    plot.setViewport(QRect(0, 0, width + 100, 400));
    auto *graph = new ProbeGraph(plot.xAxis, plot.yAxis);
    graph->setAdaptiveSampling(true);
    // A fixed seed makes the data identical on every run, so a failing row can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    QVector<QCPGraphData> data;
    data.reserve(points);
    double key = -37.25;
    for (int i = 0; i < points; ++i) {
        // With noise in [-1, 1), each increment lies in [0.5, 1.5) × step. It is always positive,
        // so the keys keep rising.
        key += jitteredKeys ? step * (0.5 + 0.5 * (noise(random) + 1.0)) : step;
        // The first 50 of every 5000 points get ±400 noise instead of ±3, making spikes that the
        // sampling must keep.
        const double value = std::sin(i * 0.001) * 100 + noise(random) * (i % 5000 < 50 ? 400 : 3);
        // Even keys are computed directly from i rather than summed step by step, so no rounding
        // builds up along the series.
        data.append(QCPGraphData(jitteredKeys ? key : -37.25 + (i + 1) * step, value));
    }
    // The second argument tells the container the keys are already sorted, which holds by
    // construction.
    graph->data()->set(data, true);
    plot.xAxis->setRange(data.first().key, data.last().key);
    plot.xAxis->setRangeReversed(reversed);
    plot.yAxis->setRange(-600, 600);
    // Replotting once lays out the plot before either sampling runs.
    plot.replot();

    const QVector<QCPGraphData> fast = graph->threaded();
    const QVector<QCPGraphData> slow = graph->reference();
    QCOMPARE(fast.size(), slow.size());
    // Sampled: a few points per pixel column, not one per data point.
    QVERIFY(fast.size() < 5 * width);
    QVERIFY(fast.size() > width);
    for (int i = 0; i < fast.size(); ++i) {
        // Points are compared with exact equality and printed with 17 significant digits, so
        // values that differ only in their last bits show as different.
        if (fast.at(i).key != slow.at(i).key || fast.at(i).value != slow.at(i).value)
            QFAIL(qPrintable(QStringLiteral("point %1 differs: (%2, %3) against (%4, %5)")
                                 .arg(i).arg(fast.at(i).key, 0, 'g', 17).arg(fast.at(i).value, 0, 'g', 17)
                                 .arg(slow.at(i).key, 0, 'g', 17).arg(slow.at(i).value, 0, 'g', 17)));
    }
}

VORANTIX_TEST_MAIN(TestGraphSampling)
#include "tst_graphsampling.moc"
