// Rows that end before the header's last column: the cells they leave out read as
// empty cells. The reader writes them in runs, column by column, instead of cell by
// cell across the columns, so a log of short rows must give exactly what the same
// log with every row padded out with empty cells gives, whatever the pass (one or
// several threads), the stretches, how often the columns are brought up, or the
// device (a pipe, whose rows are not counted beforehand).
#include "data/logparam.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"

#include "fifowriter.h"
#include "testcoreapp.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <cstring>
#include <random>

namespace {

struct Log
{
    QByteArray shortRows;
    QByteArray padded;
};

// `rows` data rows of `columns` parameter cells under a header. Most rows end early,
// some hold only their time; the first row and those around line 100 are whole, so
// that both files detect ';' and their data start alike. Now and then an empty line
// or a CR LF line end.
Log makeLog(int rows, int columns, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char *const cells[] = {"", "-", "0", "7", "abc", "2,5", "-3", "11"};
    Log log;
    QByteArray header = "Time";
    for (int c = 1; c <= columns; ++c)
        header += ";P" + QByteArray::number(c);
    header += '\n';
    log.shortRows = log.padded = header;
    for (int r = 0; r < rows; ++r) {
        const bool whole = r == 0 || (r >= 85 && r < 100);
        if (!whole && pick(15) == 0) {
            log.shortRows += "\n";
            log.padded += "\n";
        }
        QByteArray row = QByteArray::number(r * 10);
        const int held = whole || pick(6) == 0 ? columns : pick(columns);
        for (int c = 0; c < held; ++c)
            row += ';' + QByteArray(whole ? cells[5 + pick(3)] : cells[pick(8)]);
        QByteArray padding;
        for (int c = held; c < columns; ++c)
            padding += ';';
        const QByteArray end = pick(4) == 0 ? "\r\n" : "\n";
        log.shortRows += row + end;
        log.padded += row + padding + end;
    }
    return log;
}

struct Variant
{
    const char *title;
    int threads;
    qint64 chunkBytes; // 0: the reader's own
    qint64 fillCells;  // 0: the reader's own
    bool pipe;
};

TextLogReader::Result readLog(const QByteArray &bytes, TextLogOptions options, const Variant &v)
{
    options.threads = v.threads;
    TextLogReader reader(options);
    if (v.chunkBytes > 0)
        reader.setChunkBytes(v.chunkBytes);
    if (v.fillCells > 0)
        reader.setFillCells(v.fillCells);
    ProgressPoll poll([] { return false; }, [](int) {});
    quint32 counter = 0;
    graphColourIndex = 0;
    if (v.pipe) {
        FifoWriter writer(bytes);
        if (!writer.isValid())
            return TextLogReader::Result();
        QFile file(writer.path());
        if (!file.open(QIODevice::ReadOnly))
            return TextLogReader::Result();
        return reader.read(file, nullptr, &poll, counter);
    }
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return reader.read(buffer, nullptr, &poll, counter);
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first field the two reads set differently, or nothing.
QString difference(const ParamList &a, const ParamList &b, bool sameCapacity)
{
    if (a.size() != b.size())
        return QStringLiteral("parameter count %1 / %2").arg(a.size()).arg(b.size());
    for (int i = 0; i < a.size(); ++i) {
        const LogParam &x = *a.at(i);
        const LogParam &y = *b.at(i);
        const QString where = QStringLiteral("parameter %1: ").arg(x.name);
        if (x.name != y.name || x.samples.size() != y.samples.size())
            return where + QStringLiteral("name or sample count %1 / %2").arg(x.samples.size()).arg(y.samples.size());
        for (size_t k = 0; k < x.samples.size(); ++k) {
            if (!sameBits(x.samples[k], y.samples[k]))
                return where + QStringLiteral("sample %1: %2 / %3").arg(k).arg(x.samples[k]).arg(y.samples[k]);
        }
        // The columns are reserved for the counted rows once: no fill regrows them.
        if (sameCapacity && x.samples.capacity() != y.samples.capacity())
            return where + QStringLiteral("capacity");
        if (!sameBits(x.keyOffset, y.keyOffset) || !sameBits(x.keyStep, y.keyStep) || x.count != y.count)
            return where + QStringLiteral("keys or count");
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(TextLogOptions)

class TestTextLogShortRows : public QObject
{
    Q_OBJECT
private slots:
    void readAsPaddedRows_data();
    void readAsPaddedRows();
};

void TestTextLogShortRows::readAsPaddedRows_data()
{
    QTest::addColumn<TextLogOptions>("options");

    TextLogOptions permanent;
    QTest::newRow("permanent log: 0") << permanent;
    TextLogOptions axis;
    axis.generatedAxis = true;
    QTest::newRow("generated axis") << axis;
    TextLogOptions empty;
    empty.logType = TextLogOptions::LogType::Change;
    empty.absentMark = TextLogOptions::AbsentMark::EmptyCell;
    QTest::newRow("change log, empty cell: the value before") << empty;
    TextLogOptions zero = empty;
    zero.absentMark = TextLogOptions::AbsentMark::Number;
    zero.absentValue = 0;
    QTest::newRow("change log, number 0: the value before") << zero;
    TextLogOptions seven = zero;
    seven.absentValue = 7;
    QTest::newRow("change log, number 7: 0") << seven;
    TextLogOptions dash = empty;
    dash.absentMark = TextLogOptions::AbsentMark::Symbol;
    dash.absentSymbol = QStringLiteral("-");
    QTest::newRow("change log, character '-': 0") << dash;
    TextLogOptions noSymbol = dash;
    noSymbol.absentSymbol.clear();
    QTest::newRow("change log, no character: the value before") << noSymbol;
}

void TestTextLogShortRows::readAsPaddedRows()
{
    QFETCH(TextLogOptions, options);
    const Log log = makeLog(400, 6, 20251013);

    const Variant reference{"one pass, padded", 1, 0, 0, false};
    const TextLogReader::Result expected = readLog(log.padded, options, reference);
    QCOMPARE(expected.status, TextLogReader::Status::Read);
    // The generated axis reads the time column as a parameter too.
    QCOMPARE(expected.params.size(), options.generatedAxis ? 7 : 6);
    QCOMPARE(expected.params.at(0)->nSamples(), 400);

    const Variant variants[] = {
        {"one pass", 1, 0, 0, false},
        {"one pass, columns brought up after every cell", 1, 0, 1, false},
        {"one pass, columns brought up every 5 cells", 1, 0, 5, false},
        {"one pass, brought up on several threads", 4, 0, 3, false},
        {"stretches of 7 bytes", 3, 7, 0, false},
        {"stretches of 7 bytes, columns brought up after every cell", 3, 7, 1, false},
        {"stretches of 300 bytes, columns brought up every 4 cells", 3, 300, 4, false},
        {"through a pipe", 4, 0, 0, true},
        {"through a pipe, columns brought up every 3 cells", 4, 0, 3, true},
    };
    for (const Variant &v : variants) {
        const TextLogReader::Result read = readLog(log.shortRows, options, v);
        QVERIFY2(read.status == TextLogReader::Status::Read, v.title);
        // A pipe's columns grow as the rows arrive: their room is not the counted rows'.
        const QString diff = difference(expected.params, read.params, !v.pipe);
        QVERIFY2(diff.isEmpty(), qPrintable(diff + QStringLiteral(" (") + QLatin1String(v.title) + ')'));
    }
}

VORANTIX_CORE_TEST_MAIN(TestTextLogShortRows)
#include "tst_textlog_shortrows.moc"
