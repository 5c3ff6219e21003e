/*
 * Checks LogParam's behaviour through Qt Test slots: default field values, value formatting into
 * valueText, clamping of the begin/end/scan window, how data() lays out keys and scaled values,
 * and the rate and time-stamp helpers. Parameters are built either directly or through
 * ParamFactory::make, which fills the samples and, where the expected keys show it, a key step and
 * a first key. data() rebuilds its cached container only while dirty is set. For that reason, some
 * tests set dirty by hand after changing iq or multiplier and before reading again. Colours come
 * from the shared counter graphColourIndex, which init() zeroes before every test.
 */
#include "data/logparam.h"

#include "paramfactory.h"
#include "testapp.h"

#include <qcustomplot.h>

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

class TestLogParam : public QObject
{
    Q_OBJECT
private slots:
    // graphColourIndex is shared by every LogParam ever built, so it is reset here. Without the
    // reset, each test's colours would depend on how many parameters earlier tests created.
    void init() { graphColourIndex = 0; }

    void newParameterHasInitialValues();
    void coloursWrapAfterFifteen();
    void formatValue_data();
    void formatValue();
    void formatWithUnknownNameKeepsText();
    void keyLayouts_data();
    void keyLayouts();
    void iqAndMultiplierScaleDrawnValues();
    void pwmRateSetsStepAndMarksRebuild();
    void pwmRateOfZeroKeepsStep();
    void pointsPerSecondInKeyUnit_data();
    void pointsPerSecondInKeyUnit();
    void dateTimeAt_data();
    void dateTimeAt();
    void pointKeyClamps();
    void rangeOutsideSamplesIsClamped();
    void emptyParameterAnswersZero();
    void indexOfKeyWithZeroStepIsZero();
    void addValueExtendsRange();
    void setSamplesOwnsTheBookkeeping();
};

void TestLogParam::newParameterHasInitialValues()
{
    LogParam p;
    QCOMPARE(p.colour, QColor("#ff0000"));
    QVERIFY(p.enabled);
    QVERIFY(!p.altAxis);
    QVERIFY(!p.iqEnabled);
    QCOMPARE(p.multiplier, 1.0);
    QCOMPARE(p.keyStep, 1.0);
    QCOMPARE(p.keysInMsec, 1);
    QCOMPARE(p.dataType, QStringLiteral("Double"));
    // Storage comes from the reader, sized after its count of rows.
    QCOMPARE(p.samples.capacity(), size_t(0));
    // A new parameter starts dirty, so the first data() call builds the container, which is never
    // null even with no samples.
    QVERIFY(p.dirty);
    QVERIFY(!p.data().isNull());
    QVERIFY(p.data()->isEmpty());
}

void TestLogParam::coloursWrapAfterFifteen()
{
    std::vector<std::unique_ptr<LogParam>> params;
    for (int i = 0; i < 16; ++i)
        params.emplace_back(new LogParam);
    for (int i = 0; i < 15; ++i)
        QCOMPARE(params[i]->colour, QColor(defaultGraphColours.at(i)));
    // Sixteen parameters use up the fifteen default colours, and the sixteenth wraps back to the
    // first. That leaves the counter at 1, not 16.
    QCOMPARE(params[15]->colour, QColor("#ff0000"));
    QCOMPARE(graphColourIndex.load(), 1);
}

void TestLogParam::formatValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Hex keeps the low 16 bits of the truncated integer. For example, 70000 is 0x11170, which
    // gives 0x1170, and -1 gives 0xFFFF. NaN and values past 32 bits come out as 0x0000. Digits
    // are upper case and padded to four.
    QTest::newRow("hex 255") << 255.0 << "Hex" << "0x00FF";
    QTest::newRow("hex -1") << -1.0 << "Hex" << "0xFFFF";
    QTest::newRow("hex 70000") << 70000.0 << "Hex" << "0x1170";
    QTest::newRow("hex 12.7 truncates") << 12.7 << "Hex" << "0x000C";
    QTest::newRow("hex nan") << nan << "Hex" << "0x0000";
    QTest::newRow("hex beyond 32 bits") << 5e10 << "Hex" << "0x0000";
    QTest::newRow("hex 0xABCD upper case") << 43981.0 << "Hex" << "0xABCD";
    // Bits also truncates toward zero before taking 16 bits, so -2.5 becomes -2, written in groups
    // of four with a trailing b.
    QTest::newRow("bits 5") << 5.0 << "Bits" << "0000 0000 0000 0101b";
    QTest::newRow("bits -2.5") << -2.5 << "Bits" << "1111 1111 1111 1110b";
    // Double always shows four decimals, and -0.00005 rounds away from zero to -0.0001.
    QTest::newRow("double pi") << 3.14159265 << "Double" << "3.1416";
    QTest::newRow("double 2") << 2.0 << "Double" << "2.0000";
    QTest::newRow("double negative") << -0.00005 << "Double" << "-0.0001";
}

void TestLogParam::formatValue()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    LogParam p;
    p.formatValue(value, format);
    QCOMPARE(p.valueText, text);
}

// Format names are matched case-sensitively. Both "hex" and "HEX" are unknown, so valueText keeps
// what it held.
void TestLogParam::formatWithUnknownNameKeepsText()
{
    LogParam p;
    p.valueText = QStringLiteral("kept");
    p.formatValue(255, QStringLiteral("hex"));
    QCOMPARE(p.valueText, QStringLiteral("kept"));
    p.formatValue(255, QStringLiteral("HEX"));
    QCOMPARE(p.valueText, QStringLiteral("kept"));
}

void TestLogParam::keyLayouts_data()
{
    QTest::addColumn<int>("nSamples");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("scan");
    QTest::addColumn<QVector<double>>("samples");
    QTest::addColumn<QVector<double>>("keys");
    // The factory here gives key step 10 and first key 100, so sample i would sit at 100 + 10*i.
    // When scan equals begin, keys follow each sample's own index, as the 120..140 keys in the
    // next row show.
    QTest::newRow("whole range") << 5 << 0 << 4 << 0 << QVector<double>{0, 1, 2, 3, 4}
                                 << QVector<double>{100, 110, 120, 130, 140};
    QTest::newRow("range 2..4 keys from own index")
        << 5 << 2 << 4 << 2 << QVector<double>{2, 3, 4} << QVector<double>{120, 130, 140};
    // When scan differs from begin, data() starts at scan, runs to end, then wraps from begin to
    // scan-1. Keys then count from zero, by display position. So scan 3 over 0..4 gives samples
    // 3,4,0,1,2 at keys 100..140.
    QTest::newRow("scan 3 wraps") << 5 << 0 << 4 << 3 << QVector<double>{3, 4, 0, 1, 2}
                                  << QVector<double>{100, 110, 120, 130, 140};
    QTest::newRow("range 2..6 scan 4 keys from zero")
        << 7 << 2 << 6 << 4 << QVector<double>{4, 5, 6, 2, 3} << QVector<double>{100, 110, 120, 130, 140};
    // With begin 1, end 4 and scan 4, only sample 4 comes before the wrap. The display is 4,1,2,3
    // at keys 100..130: four points, because sample 0 lies outside the range.
    QTest::newRow("scan at end") << 5 << 1 << 4 << 4 << QVector<double>{4, 1, 2, 3}
                                 << QVector<double>{100, 110, 120, 130};
}

void TestLogParam::keyLayouts()
{
    QFETCH(int, nSamples);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(int, scan);
    QFETCH(QVector<double>, samples);
    QFETCH(QVector<double>, keys);
    QVector<double> values;
    for (int i = 0; i < nSamples; ++i)
        values.append(i);
    std::unique_ptr<LogParam> p(ParamFactory::make(QStringLiteral("x"), values, 10, 100));
    p->setRange(begin, end, scan);
    auto data = p->data();
    QCOMPARE(data->size(), samples.size());
    QCOMPARE(p->nPoints(), samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        QCOMPARE(data->at(i)->key, keys.at(i));
        QCOMPARE(data->at(i)->value, samples.at(i));
        // pointVal and pointKey index by display position, so they must agree with the container
        // data() built.
        QCOMPARE(p->pointVal(i), samples.at(i));
        QCOMPARE(p->pointKey(i), keys.at(i));
    }
    QCOMPARE(p->startKey(), keys.first());
    QCOMPARE(p->lastKey(), keys.last());
}

void TestLogParam::iqAndMultiplierScaleDrawnValues()
{
    // The drawn value is the raw sample divided by 2^iq and then times multiplier. So 16 / 8 * 2 =
    // 4 and -8 / 8 * 2 = -2.
    std::unique_ptr<LogParam> p(ParamFactory::make(QStringLiteral("x"), {16, -8}));
    p->iqEnabled = true;
    p->iq = 3;
    p->multiplier = 2;
    // Changing iq or multiplier does not mark the parameter dirty, so this forces data() to
    // rebuild with the new scaling.
    p->dirty = true;
    QCOMPARE(p->data()->at(0)->value, 4.0);
    QCOMPARE(p->data()->at(1)->value, -2.0);
    // pointVal returns the raw sample, unaffected by iq or multiplier.
    QCOMPARE(p->pointVal(0), 16.0);
    // A negative iq multiplies instead: 16 * 2^1 * 2 = 64.
    p->iq = -1;
    p->dirty = true;
    QCOMPARE(p->data()->at(0)->value, 64.0);
}

void TestLogParam::pwmRateSetsStepAndMarksRebuild()
{
    std::unique_ptr<LogParam> p(ParamFactory::make(QStringLiteral("x"), {1, 2, 3}));
    // Building once clears dirty, so the check after setPwmRate shows that the call itself sets it
    // again.
    p->data();
    QVERIFY(!p->dirty);
    p->setPwmRate(500);
    // In milliseconds the step is 1000 / rate, so 500 gives 2. The third sample then sits at key 2
    // * 2 = 4.
    QCOMPARE(p->keyStep, 2.0);
    QVERIFY(p->dirty);
    auto first = p->data();
    QCOMPARE(first->at(2)->key, 4.0);
    QVERIFY(!p->dirty);
    // Unchanged: same container, same content, no rebuild.
    first->at(0);
    auto second = p->data();
    // A call to data() that is not dirty hands back the very same container object, not a fresh
    // one.
    QCOMPARE(second.data(), first.data());
    QCOMPARE(second->size(), 3);
}

void TestLogParam::pwmRateOfZeroKeepsStep()
{
    LogParam p;
    p.keyStep = 4;
    // A rate of zero or below is ignored and the previous step stays in place.
    p.setPwmRate(0);
    QCOMPARE(p.keyStep, 4.0);
    p.setPwmRate(-5);
    QCOMPARE(p.keyStep, 4.0);
}

void TestLogParam::pointsPerSecondInKeyUnit_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("inMsec");
    QTest::addColumn<int>("shown");
    QTest::addColumn<double>("stepAt1000");
    // A Tek capture's step from its first two time stamps, as the reader takes it.
    QTest::newRow("2.5 MS/s in seconds") << (-1.9996e-03 - -2.0e-03) << 0 << 2500000 << 1e-3;
    // With keysInMsec 0 the keys are seconds, so a 1e-6 step means 1,000,000 points per second,
    // and rate 1000 sets the step to 1e-3.
    QTest::newRow("1 us steps in seconds") << 1e-6 << 0 << 1000000 << 1e-3;
    // With keysInMsec 1 the rate is 1000 / step, so 1000 / (1000/1024) gives 1024.
    QTest::newRow("1024 per second in ms") << 1000.0 / 1024 << 1 << 1024 << 1.0;
    // 1000 / 3 = 333.33 is truncated, not rounded, to 333.
    QTest::newRow("3 ms truncates") << 3.0 << 1 << 333 << 1.0;
    // 1 / 1e-10 is 1e10, more than an int holds, so the answer is capped at INT_MAX.
    QTest::newRow("too fast for an int: clamped") << 1e-10 << 0 << std::numeric_limits<int>::max() << 1e-3;
    // A negative step answers 0, while a zero step answers -1 because no rate can be derived from
    // it.
    QTest::newRow("negative step") << -2.0 << 1 << 0 << 1.0;
    QTest::newRow("zero step has no rate") << 0.0 << 1 << -1 << 1.0;
}

void TestLogParam::pointsPerSecondInKeyUnit()
{
    QFETCH(double, step);
    QFETCH(int, inMsec);
    QFETCH(int, shown);
    QFETCH(double, stepAt1000);
    LogParam p;
    p.keyStep = step;
    p.keysInMsec = inMsec;
    QCOMPARE(p.shownPointsPerSecond(), shown);
    p.setPwmRate(1000);
    QCOMPARE(p.keyStep, stepAt1000);
    QCOMPARE(p.shownPointsPerSecond(), 1000);
}

void TestLogParam::dateTimeAt_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("stamp");
    QTest::newRow("2.4 nearest is 2") << 2.4 << 2;
    // Positions round to the nearest stamp with halves going up, so 2.5 picks stamp 3. Likewise
    // -0.4 still rounds to stamp 0.
    QTest::newRow("2.5 goes up to 3") << 2.5 << 3;
    QTest::newRow("-0.4 is 0") << -0.4 << 0;
    // With four stamps, position 4 and any position that rounds outside 0..3 give a null
    // QDateTime. So do NaN and 1e300, which cannot be rounded into an index.
    QTest::newRow("at size is null") << 4.0 << -1;
    QTest::newRow("beyond is null") << 100.0 << -1;
    QTest::newRow("far negative is null") << -3.0 << -1;
    QTest::newRow("nan is null") << std::numeric_limits<double>::quiet_NaN() << -1;
    QTest::newRow("huge is null") << 1e300 << -1;
}

void TestLogParam::dateTimeAt()
{
    QFETCH(double, position);
    QFETCH(int, stamp);
    LogParam p;
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0));
    for (int i = 0; i < 4; ++i)
        p.appendTime(base.addSecs(i));
    const QDateTime result = p.dateTimeAt(position);
    if (stamp < 0)
        QVERIFY(result.isNull());
    else
        QCOMPARE(result, base.addSecs(stamp));
    // A parameter with no stamps answers null even at position 0.
    LogParam without;
    QVERIFY(without.dateTimeAt(0).isNull());
}

void TestLogParam::pointKeyClamps()
{
    // Step 10 and first key 5 give keys 5, 15 and 25. Indices past the last point answer 25, and
    // negative indices answer 5.
    std::unique_ptr<LogParam> p(ParamFactory::make(QStringLiteral("x"), {1, 2, 3}, 10, 5));
    p->data();
    QCOMPARE(p->pointKey(3), 25.0);
    QCOMPARE(p->pointKey(1000), 25.0);
    QCOMPARE(p->pointKey(-1), 5.0);
}

void TestLogParam::rangeOutsideSamplesIsClamped()
{
    std::unique_ptr<LogParam> p(ParamFactory::make(QStringLiteral("x"), {1, 2, 3, 4}));
    // setRange clamps begin and end into 0..count-1 and scan into begin..end. Here, with four
    // samples, that gives 0, 3 and 3.
    p->setRange(-3, 10, 20);
    QCOMPARE(p->begin, 0);
    QCOMPARE(p->end, 3);
    QCOMPARE(p->scan, 3);
    QCOMPARE(p->count, 4);
    QCOMPARE(p->data()->size(), 4);
    // An end below begin is raised to begin, and so is scan, which leaves a one-sample window.
    p->setRange(2, 1, 0);
    QCOMPARE(p->begin, 2);
    QCOMPARE(p->end, 2);
    QCOMPARE(p->scan, 2);
    QCOMPARE(p->count, 1);
    // setScan also clamps into begin..end, so -1 leaves scan at begin.
    p->setScan(-1);
    QCOMPARE(p->scan, 2);
    QCOMPARE(p->data()->size(), 1);
}

void TestLogParam::emptyParameterAnswersZero()
{
    LogParam p;
    // With no samples, setRange leaves count at 0, and every accessor below answers 0 instead of
    // reading storage.
    p.setRange(0, 5, 0);
    QCOMPARE(p.count, 0);
    QVERIFY(p.data()->isEmpty());
    QCOMPARE(p.startKey(), 0.0);
    QCOMPARE(p.lastKey(), 0.0);
    QCOMPARE(p.pointKey(0), 0.0);
    QCOMPARE(p.pointVal(0), 0.0);
    QCOMPARE(p.nSamples(), 0);
}

void TestLogParam::indexOfKeyWithZeroStepIsZero()
{
    LogParam p;
    p.keyOffset = 10;
    p.keyStep = 4;
    // indexOfKey is (key - keyOffset) / keyStep, so (20 - 10) / 4 = 2.5.
    QCOMPARE(p.indexOfKey(20), 2.5);
    p.keyStep = 0;
    // A zero or infinite step gives index 0 instead of an infinite result or a division by zero.
    QCOMPARE(p.indexOfKey(20), 0.0);
    p.keyStep = std::numeric_limits<double>::infinity();
    QCOMPARE(p.indexOfKey(20), 0.0);
}

void TestLogParam::addValueExtendsRange()
{
    LogParam p;
    // Each addValue appends one sample and moves end to count - 1, while begin stays at 0.
    p.addValue(1);
    QCOMPARE(p.count, 1);
    QCOMPARE(p.end, 0);
    p.addValue(2);
    p.addValue(3);
    QCOMPARE(p.count, 3);
    QCOMPARE(p.end, 2);
    QCOMPARE(p.begin, 0);
    QCOMPARE(p.nSamples(), 3);
}

void TestLogParam::setSamplesOwnsTheBookkeeping()
{
    LogParam p;
    p.setRange(0, 0, 0);
    p.scan = 3;
    p.data();
    QVERIFY(!p.dirty);
    std::vector<double> values{4, 5, 6, 7};
    const double *storage = values.data();
    // setSamples takes the vector's buffer, as the unchanged data pointer shows. It then resets
    // the window to 0..count-1, puts scan back to 0 and marks the parameter dirty.
    p.setSamples(std::move(values));
    QCOMPARE(p.samples.data(), storage);
    QCOMPARE(p.count, 4);
    QCOMPARE(p.begin, 0);
    QCOMPARE(p.end, 3);
    QCOMPARE(p.scan, 0);
    QVERIFY(p.dirty);
    QCOMPARE(p.pointVal(3), 7.0);

    // An empty vector gives count 0 and end 0, and reads answer 0.
    p.setSamples(std::vector<double>());
    QCOMPARE(p.count, 0);
    QCOMPARE(p.end, 0);
    QCOMPARE(p.pointVal(0), 0.0);
}

VORANTIX_TEST_MAIN(TestLogParam)
#include "tst_logparam.moc"
