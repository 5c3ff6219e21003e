#include "files/numberparse.h"

#include "testcoreapp.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// What a cell reads as, by definition: Qt's conversion once ',' has become '.'.
double reference(const QByteArray &cell, bool *ok)
{
    // A decimal comma becomes a point first, so "1,5" reads as 1.5 here, while "1,2,3" becomes
    // "1.2.3", which Qt refuses.
    return QString::fromUtf8(cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(ok);
}

bool sameBits(double a, double b)
{
    // Bytes are compared, not values: with == a NaN would never match itself and -0 would match 0,
    // so the sign of zero would go unchecked.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QByteArray digits(std::mt19937 &random, int count)
{
    QByteArray out;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + digit(random));
    return out;
}

// Cells a log may hold, plain and awkward: signs, blanks, both decimal separators,
// exponents, long mantissas, subnormals, overflow, words.
QList<QByteArray> generatedCells()
{
    QList<QByteArray> cells = {
        "", " ", "0", "-0", "+0", "0,0", "-0,000", "0e0", "-0e5", "00012", "1", "-1", "+1", "1,5", "1.5", "-1,5",
        " 1,5", "1,5 ", "\t7\r", " -2 ", "1e3", "1E3", "1e+3", "1e-3", "-1,5e-3", "1e", "1e+", "e5", ".5", "-.5",
        "5.", "5,", "-", ",", ".", "1,2,3", "1.2.3", "1;2", "inf", "-inf", "+inf", "INF", "nan", "NaN", "-nan",
        "Infinity", "infinity", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308",
        "2.2250738585072011e-308", "1.7976931348623157e308", "1.7976931348623159e308", "9007199254740992",
        "9007199254740993", "9007199254740995", "123456789012345678", "1234567890123456789", "12345678901234567890",
        "0.1", "0.30000000000000004", "3.141592653589793238462643383279", "1e22", "1e23", "1e-22", "1e-23",
        "123456789e-30", "0x10", "1 000", "1_000", "\xe2\x88\x92" "5", "5-", "--5", "1e99999", "1e999999", "abc",
        "12abc", "6.08203125", "= 5 / 2^3 * 1.5", "13/10/2025 08:05:09:0042", "0,00001", "100000000000000000000000"};
    // Fixed seeds give the same cells on every run, so a failing cell can be found again.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> length(0, 22);
    while (cells.size() < 4000) {
        QByteArray cell;
        if (pick(random) < 8)
            cell += pick(random) < 50 ? " " : "\t";
        const int sign = pick(random);
        if (sign < 25)
            cell += '-';
        else if (sign < 28)
            cell += '+';
        // Five cells in a hundred get no integer digits, as ".5" has; the others get 0 to 11
        // digits.
        cell += digits(random, pick(random) < 5 ? 0 : length(random) % 12);
        if (pick(random) < 70) {
            cell += pick(random) < 60 ? ',' : '.';
            cell += digits(random, length(random));
        }
        if (pick(random) < 20) {
            cell += pick(random) < 50 ? 'e' : 'E';
            const int s = pick(random);
            if (s < 30)
                cell += '-';
            else if (s < 45)
                cell += '+';
            // Most exponents fall in 0 to 29; one in ten is a multiple of 4 up to 396, past the
            // range of a double.
            cell += QByteArray::number(pick(random) < 90 ? pick(random) % 30 : pick(random) * 4);
        }
        if (pick(random) < 4)
            cell += pick(random) < 50 ? " " : "\r";
        cells.append(cell);
    }
    return cells;
}

} // namespace

class TestNumberParse : public QObject
{
    Q_OBJECT
private slots:
    void fastRoadMatchesQtBitForBit();
    void cellEndsAtDelimiter_data();
    void cellEndsAtDelimiter();
};

void TestNumberParse::fastRoadMatchesQtBitForBit()
{
    int plain = 0;
    for (const QByteArray &cell : generatedCells()) {
        bool expectedOk = false;
        const double expected = reference(cell, &expectedOk);
        // ok starts opposite to Qt's answer, so a parse that never sets ok fails the check.
        bool ok = !expectedOk;
        const double value = NumberParse::toDouble(cell.constData(), cell.size(), &ok);
        QVERIFY2(sameBits(value, expected) && ok == expectedOk,
                 qPrintable(QStringLiteral("cell [%1]: %2 (ok %3), Qt %4 (ok %5)")
                                .arg(QString::fromUtf8(cell))
                                .arg(value, 0, 'g', 17)
                                .arg(ok)
                                .arg(expected, 0, 'g', 17)
                                .arg(expectedOk)));
        // The cell is passed by its two ends, and its value must have the same bits as Qt's, also
        // for cells Qt refuses.
        const double cellValue = NumberParse::cellToDouble(cell.constData(), cell.constData() + cell.size(), ';');
        QVERIFY2(sameBits(cellValue, expected), cell.constData());
        double scanned = 0;
        const char *cellEnd = cell.constData() + cell.size();
        // No cell holds '\n', so the scan stops only at the cell's end; when it reaches it, Qt
        // must accept the cell and agree on every bit.
        if (NumberParse::scanPlain(cell.constData(), cellEnd, '\n', scanned) == cellEnd) {
            ++plain;
            QVERIFY2(sameBits(scanned, expected) && expectedOk, cell.constData());
        }
    }
    // Most generated cells are plain numbers: the fast road must really be taken.
    QVERIFY(plain > 2000);
}

void TestNumberParse::cellEndsAtDelimiter_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<int>("cellLength");
    QTest::addColumn<double>("value");

    QTest::newRow("decimal comma before ';'") << QByteArray("-12,5;7") << ';' << 5 << -12.5;
    // With ',' as the delimiter the cell ends after "1", so it reads 1, not 1.5.
    QTest::newRow("comma is the delimiter") << QByteArray("1,5") << ',' << 1 << 1.0;
    QTest::newRow("blank delimiter") << QByteArray("2.25 3") << ' ' << 4 << 2.25;
    QTest::newRow("tab delimiter") << QByteArray("1e2\t3") << '\t' << 3 << 100.0;
    QTest::newRow("whole line") << QByteArray("42") << ';' << 2 << 42.0;
    // A cell length of -1 marks a line that scanPlain must refuse with a null pointer; the value
    // column is then not used.
    QTest::newRow("blank inside a ';' cell") << QByteArray("4 ;2") << ';' << -1 << 0.0;
    QTest::newRow("empty cell") << QByteArray(";2") << ';' << -1 << 0.0;
}

void TestNumberParse::cellEndsAtDelimiter()
{
    QFETCH(QByteArray, line);
    QFETCH(char, delimiter);
    QFETCH(int, cellLength);
    QFETCH(double, value);
    double scanned = -1;
    const char *end = NumberParse::scanPlain(line.constData(), line.constData() + line.size(), delimiter, scanned);
    if (cellLength < 0) {
        QVERIFY(!end);
        return;
    }
    QVERIFY(end);
    QCOMPARE(int(end - line.constData()), cellLength);
    QCOMPARE(scanned, value);
}

VORANTIX_CORE_TEST_MAIN(TestNumberParse)
#include "tst_numberparse.moc"
