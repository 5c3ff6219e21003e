#include "files/numberformat.h"

#include "testcoreapp.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// The export files must read exactly as if every number had gone through
// QString::number; these tests hold the fast formatting to that, value by value.
class TestNumberFormat : public QObject
{
    Q_OBJECT
private slots:
    void knownTexts_data();
    void knownTexts();
    void matchesQtOnValueSets_data();
    void matchesQtOnValueSets();
};

namespace {

// Sanitizer builds run each value some ten times slower (every text Qt makes is an
// allocation, and there each one unwinds its stack): the 600,000 short decimals took
// 97 s on an idle machine, and past Qt Test's 300 s limit of a test function on a busy
// one. They check one value in `share` of each large set (4,000 to 31,000 values,
// seconds when idle); the normal build checks every value, and the edge values and
// the powers of ten stay whole.
#if defined(__SANITIZE_ADDRESS__)
constexpr int share = 32;
#else
constexpr int share = 1;
#endif
constexpr int randomCount = 1000000 / share;

struct Format
{
    char letter;
    int precision;
};

// Every format and precision the CSV and CSDF files use.
const Format formats[] = {{'f', 7}, {'e', 7}, {'e', 6}, {'g', 10}, {'g', 6}};

std::vector<double> edgeValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,
            -0.0,
            1e-05,
            -1e-05,
            1e21,
            -1e21,
            1e22,
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::min() / 3,
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::max(),
            std::numeric_limits<double>::lowest(),
            std::numeric_limits<double>::epsilon(),
            inf,
            -inf,
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            0.5,
            -0.5,
            2.5,
            9.5,
            0.95,
            9.99999995,
            99999.99999995,
            -9.99999995,
            6.08203125,
            1e-10,
            -1e-10,
            0.00049999999999999,
            0.0001,
            123456789012.5,
            9999999999.5,
            1234567895.0,
            12345678950.0,
            123456785.0,
            -123456785.0,
            4503599627370495.5,
            9007199254740993.0,
            1e15 + 0.5,
            32767.0,
            -32768.0,
            65535.0};
}

std::vector<double> randomValues()
{
    std::mt19937_64 engine(20261215);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-12, 12);
    std::vector<double> values;
    values.reserve(randomCount);
    for (int i = 0; i < randomCount; ++i) {
        if (i % 2 == 0) {
            // Random bits. One in a hundred keeps its exponent field as well: every
            // magnitude, denormals, inf and NaN; the rest stay within 2^±128, where
            // fixed texts are short enough for Qt to check a million of them quickly.
            quint64 bits = engine();
            if (i % 200 != 0)
                bits = (bits & 0x800fffffffffffffULL) | (quint64(1023 - 128 + (bits >> 52) % 257) << 52);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            values.push_back(v);
        } else {
            values.push_back(mantissa(engine) * std::pow(10.0, scale(engine)));
        }
    }
    return values;
}

// Raw words of a binary log seen through an iq of 8 and a multiplier of 10 / 32768.
std::vector<double> sixteenBitValues()
{
    std::vector<double> values;
    values.reserve(2 * 65536);
    // An odd stride meets every remainder of 256 and every magnitude.
    const int stride = share == 1 ? 1 : share - 1;
    for (int k = -32768; k < 32768; k += stride) {
        values.push_back(k / 256.0);
        values.push_back(k * 10.0 / 32768.0);
    }
    return values;
}

// Values typed with a few decimals, as text logs hold them, and the neighbours of
// the powers of ten, where the decimal exponent changes.
std::vector<double> shortDecimals()
{
    std::vector<double> values;
    std::mt19937 engine(1215);
    std::uniform_int_distribution<int> digits(-99999999, 99999999);
    for (int i = 0; i < 200000 / share; ++i) {
        const int k = digits(engine);
        values.push_back(k / 100.0);
        values.push_back(k / 1000.0);
        values.push_back(k / 1e7);
    }
    for (int e = -30; e <= 30; ++e) {
        const double p = std::pow(10.0, e);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, 1e300));
        values.push_back(-p);
    }
    return values;
}

// The time keys of a log recorded at 1024 points per second, in milliseconds.
std::vector<double> keysOf1024PerSecond()
{
    std::vector<double> values;
    const double step = 1000.0 / 1024;
    values.reserve(200000 / share);
    for (int i = 0; i < 200000 / share; ++i)
        values.push_back(i * step);
    return values;
}

} // namespace

void TestNumberFormat::knownTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("format");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("halfway rounds away from zero") << 6.08203125 << 'f' << 7 << QByteArray("6.0820313");
    QTest::newRow("negative halfway") << -6.08203125 << 'f' << 7 << QByteArray("-6.0820313");
    QTest::newRow("negative zero fixed") << -0.0 << 'f' << 7 << QByteArray("0.0000000");
    QTest::newRow("negative zero general") << -0.0 << 'g' << 10 << QByteArray("0");
    QTest::newRow("negative zero exponent") << -0.0 << 'e' << 7 << QByteArray("0.0000000e+00");
    QTest::newRow("tiny negative keeps its sign") << -1e-10 << 'f' << 7 << QByteArray("-0.0000000");
    QTest::newRow("key in exponent form") << 2.5 << 'e' << 7 << QByteArray("2.5000000e+00");
    QTest::newRow("halfway carries into a new digit") << 99.5 << 'f' << 0 << QByteArray("100");
    QTest::newRow("small number in general") << 1e-05 << 'g' << 10 << QByteArray("1e-05");
    QTest::newRow("large number in general") << 1e21 << 'g' << 10 << QByteArray("1e+21");
    QTest::newRow("trailing zeros dropped") << 1.5 << 'g' << 10 << QByteArray("1.5");
    QTest::newRow("halfway in general") << 1234567895.0 << 'g' << 9 << QByteArray("1.2345679e+09");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 'f' << 7 << QByteArray("nan");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 'e' << 7
                                    << QByteArray("-inf");
}

void TestNumberFormat::knownTexts()
{
    QFETCH(double, value);
    QFETCH(char, format);
    QFETCH(int, precision);
    QFETCH(QByteArray, text);
    QCOMPARE(NumberFormat::toBytes(value, format, precision), text);
    QCOMPARE(NumberFormat::toBytes(value, format, precision), QString::number(value, format, precision).toLatin1());
}

void TestNumberFormat::matchesQtOnValueSets_data()
{
    QTest::addColumn<int>("set");
    QTest::newRow("edge values") << 0;
    QTest::newRow("random doubles") << 1;
    QTest::newRow("k/256 and k*10/32768") << 2;
    QTest::newRow("keys of 1024 points/s") << 3;
    QTest::newRow("short decimals and powers of ten") << 4;
}

void TestNumberFormat::matchesQtOnValueSets()
{
    QFETCH(int, set);
    const std::vector<double> values = set == 0   ? edgeValues()
                                       : set == 1 ? randomValues()
                                       : set == 2 ? sixteenBitValues()
                                       : set == 3 ? keysOf1024PerSecond()
                                                  : shortDecimals();
    char buf[NumberFormat::bufferSize];
    for (const Format &f : formats) {
        int mismatches = 0;
        QString first;
        for (double v : values) {
            char *last = f.letter == 'f'   ? NumberFormat::fixed(buf, v, f.precision)
                         : f.letter == 'e' ? NumberFormat::scientific(buf, v, f.precision)
                                           : NumberFormat::general(buf, v, f.precision);
            const QByteArray expected = QString::number(v, f.letter, f.precision).toLatin1();
            if (expected.size() != last - buf || std::memcmp(expected.constData(), buf, expected.size()) != 0) {
                if (mismatches++ == 0)
                    first = QStringLiteral("%1 ('%2', %3): Qt \"%4\", fast \"%5\"")
                                .arg(v, 0, 'g', 17)
                                .arg(QLatin1Char(f.letter))
                                .arg(f.precision)
                                .arg(QString::fromLatin1(expected),
                                     QString::fromLatin1(buf, static_cast<int>(last - buf)));
            }
        }
        if (mismatches)
            QFAIL(qPrintable(QStringLiteral("%1 mismatches, first %2").arg(mismatches).arg(first)));
    }
}

VORANTIX_CORE_TEST_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
