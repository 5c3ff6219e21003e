// Tick labels of every layer axis differ from their neighbours whatever the range:
// a few nanoseconds at an offset of -1.5 ms, a narrow value band, and ordinary ones.
#include "plotwindow.h"
#include "testapp.h"

#include <QSet>

class TestTickPrecision : public QObject
{
    Q_OBJECT
private slots:
    void neighbouringLabelsDiffer_data();
    void neighbouringLabelsDiffer();
    void ordinaryRangesKeepTheDefault();
};

void TestTickPrecision::neighbouringLabelsDiffer_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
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
    plot->resize(1600, 900);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
        axis->setRange(lower, upper);
        plot->replot();
        const QVector<QString> labels = axis->tickVectorLabels();
        QVERIFY2(labels.size() >= 2, qPrintable(QStringList(labels.toList()).join(QLatin1Char('|'))));
        const QSet<QString> distinct(labels.begin(), labels.end());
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
    QCOMPARE(pw.plot()->xAxis->numberPrecision(), 6);
    pw.plot()->xAxis->setRange(-1.504e-3, -1.5039955e-3);
    QVERIFY(pw.plot()->xAxis->numberPrecision() > 6);
    pw.plot()->xAxis->setRange(0, 1000);
    QCOMPARE(pw.plot()->xAxis->numberPrecision(), 6);
}

VORANTIX_TEST_MAIN(TestTickPrecision)
#include "tst_tickprecision.moc"
