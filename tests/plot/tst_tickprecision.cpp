// Tick labels of every layer axis differ from their neighbours whatever the range:
// a few nanoseconds at an offset of -1.5 ms, a narrow value band, and ordinary ones.
#include "plotwindow.h"
#include "testapp.h"

#include "plot/tickprecision.h"

#include <QSet>

#include <cmath>
#include <limits>

class TestTickPrecision : public QObject
{
    Q_OBJECT
private slots:
    void neighbouringLabelsDiffer_data();
    void neighbouringLabelsDiffer();
    void ordinaryRangesKeepTheDefault();
    void keyLabelDecimalsFitTheStep_data();
    void keyLabelDecimalsFitTheStep();
};

void TestTickPrecision::neighbouringLabelsDiffer_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    // The spans are 4.5 ns at an offset of -1.504 ms, 4.5 ns at zero, 1 ms at 1e6 and 1e-8 at 1.
    // Their labels need far more than the default six digits.
    QTest::newRow("ns at -1.5 ms") << -1.504e-3 << -1.5039955e-3;
    QTest::newRow("ns at 0") << 0.0 << 4.5e-9;
    QTest::newRow("ms at 1e6") << 1e6 << 1e6 + 1e-3;
    QTest::newRow("narrow band at 1") << 1.0 << 1.0 + 1e-8;
    QTest::newRow("0 to 100") << 0.0 << 100.0;
    QTest::newRow("negative to positive") << -2.5 << 7.5;
}

void TestTickPrecision::neighbouringLabelsDiffer()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    PlotWindow pw;
    QCustomPlot *plot = pw.plot();
    // A large plot gives each axis many ticks, so neighbouring labels are close in value.
    plot->resize(1600, 900);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setRange(lower, upper);
        // Each range needs its own replot, because the tick labels are only rebuilt by it.
        plot->replot();
        const QVector<QString> labels = axis->tickVectorLabels();
        QVERIFY2(labels.size() >= 2, qPrintable(QStringList(labels.toList()).join(QLatin1Char('|'))));
        const QSet<QString> distinct(labels.begin(), labels.end());
        // A duplicate label would shrink the set below the label count.
        QVERIFY2(distinct.size() == labels.size(), qPrintable(QStringList(labels.toList()).join(QLatin1Char('|'))));
    }
    // The axes of a layer made later follow their ranges as well.
    QCPAxisRect *second = pw.w().createAxisRect();
    QCPAxis *left = second->axis(QCPAxis::atLeft);
    left->setRange(lower, upper);
    plot->replot();
    const QVector<QString> labels = left->tickVectorLabels();
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
}

void TestTickPrecision::ordinaryRangesKeepTheDefault()
{
    PlotWindow pw;
    pw.plot()->xAxis->setRange(0, 1000);
    // The precision is raised only while a narrow range needs it. It drops back to the default 6
    // once the range is ordinary again.
    QCOMPARE(pw.plot()->xAxis->numberPrecision(), 6);
    pw.plot()->xAxis->setRange(-1.504e-3, -1.5039955e-3);
    QVERIFY(pw.plot()->xAxis->numberPrecision() > 6);
    pw.plot()->xAxis->setRange(0, 1000);
    QCOMPARE(pw.plot()->xAxis->numberPrecision(), 6);
}

void TestTickPrecision::keyLabelDecimalsFitTheStep_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("decimals");
    // The rows fix keyLabelDecimals' rules. There are at least two decimals. Otherwise the count
    // is the place of the step's first significant digit, so 4e-7 gives 7, and the step's sign is
    // ignored. The largest key keeps at most 15 significant digits, so 1e6, with 7 integer digits,
    // leaves 8, and 1e13 leaves 1, raised to 2. The count never exceeds 15. A zero, infinite or
    // NaN step gives 2.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("1 ms") << 1.0 << 5000.0 << 2;
    QTest::newRow("0.01 ms") << 0.01 << 100.0 << 2;
    QTest::newRow("10 us in seconds") << 1e-5 << 5e-3 << 5;
    // -4.999 - -5.0 is not exactly 1e-3 in doubles, yet it must still give 3.
    QTest::newRow("1 ms in seconds, from rounded stamps") << -4.999 - -5.0 << 5.0 << 3;
    QTest::newRow("2.5 ms in seconds") << 2.5e-3 << 1.0 << 3;
    QTest::newRow("2.5 MHz in seconds") << 4e-7 << 2e-3 << 7;
    QTest::newRow("negative step") << -1e-4 << 1.0 << 4;
    QTest::newRow("15 digits at 1e6") << 1e-12 << 1e6 << 8;
    QTest::newRow("huge keys keep two") << 1e-3 << 1e13 << 2;
    QTest::newRow("absurd step") << 1e-300 << 0.0 << 15;
    QTest::newRow("zero step") << 0.0 << 5.0 << 2;
    QTest::newRow("infinite step") << inf << 5.0 << 2;
    QTest::newRow("no step") << std::nan("") << 5.0 << 2;
}

void TestTickPrecision::keyLabelDecimalsFitTheStep()
{
    QFETCH(double, step);
    QFETCH(double, largest);
    QFETCH(int, decimals);
    QCOMPARE(keyLabelDecimals(step, largest), decimals);
}

VORANTIX_TEST_MAIN(TestTickPrecision)
#include "tst_tickprecision.moc"
