// The row pass of large text logs on several threads gives exactly what the single
// pass gives. Tiny stretches of rows put every order-dependent case at a stretch
// edge: the time keys of the first two rows, the formula cells of the first row,
// date cells, empty lines, short rows, CR LF line ends, and a change log's marked
// cells as the first row of a stretch.
#include "data/logparam.h"
#include "files/columnmemory.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"

#include "testbounds.h"
#include "testcoreapp.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QDir>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace {

// A device that is neither a buffer nor a file: its stretches are read one at a time.
class PlainDevice : public QIODevice
{
public:
    // Holds the bytes and opens itself read-only at once, so the reader can start on it without an
    // open call of its own; QIODevice keeps the read position that readData works from.
    explicit PlainDevice(const QByteArray &bytes)
        : content(bytes)
    {
        open(QIODevice::ReadOnly);
    }
    // Reports the whole length, so the reader knows the device's size before reading, as it would
    // for a file.
    qint64 size() const override { return content.size(); }

protected:
    // Copies what is left from pos(), at most maxSize bytes: with 10 bytes and pos() 8, a call
    // with maxSize 4 copies 2. At the end, n is 0 and 0 is returned as end of data; a position
    // past the end gives a negative n and the call fails with -1.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, content.size() - pos());
        if (n <= 0)
            return n < 0 ? -1 : 0;
        std::memcpy(data, content.constData() + pos(), static_cast<size_t>(n));
        return n;
    }
    // The device is read-only, so every write fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray content;
};

// Which device readWith gives the reader: an in-memory buffer, a file on disk, or the PlainDevice
// above.
enum Source { FromBuffer, FromFile, FromPlainDevice };

// One read's outcome: error holds its status, owner keeps the parameters alive, and params stays
// null unless the status is Read.
struct Read
{
    QString error; // empty when read, "Отмена" when cancelled
    ParamList owner;
    const QVector<LogParam *> *params = nullptr;
    quint32 counter = 0;
};

// Called once per poll with 0; false cancels.
using Progress = std::function<bool(int)>;

// Writes the same bytes to a buffer, a file and a PlainDevice, and gives the reader only the one
// named by source. A chunkBytes or blockSize of 0 leaves the reader's own value. Without a
// progress callback no poll is passed at all.
Read readWith(const QByteArray &bytes, const TextLogOptions &options, Source source, qint64 chunkBytes,
              int blockSize = 0, const Progress &progress = Progress())
{
    // The work directory outlives the read, since the file it holds stays open until readWith
    // returns.
    TestWorkDir dir;
    QByteArray content = bytes;
    QBuffer buffer(&content);
    QFile file(dir.write(QStringLiteral("log.csv"), bytes));
    PlainDevice plain(bytes);
    QIODevice *device = &plain;
    if (source == FromBuffer) {
        buffer.open(QIODevice::ReadOnly);
        device = &buffer;
    } else if (source == FromFile) {
        file.open(QIODevice::ReadOnly);
        device = &file;
    }
    TextLogReader reader(options);
    if (chunkBytes > 0)
        reader.setChunkBytes(chunkBytes);
    if (blockSize > 0)
        reader.setBlockSize(blockSize);
    Read read;
    // Every read starts its counter at 5, so the counters compared after two reads differ only by
    // what each reader added.
    read.counter = 5;
    // The poll's first callable answers whether to cancel, so a progress callback that returns
    // false cancels the read.
    ProgressPoll poll([&progress] { return !progress(0); }, ProgressPoll::Show());
    TextLogReader::Result result = reader.read(*device, nullptr, progress ? &poll : nullptr, read.counter);
    // A cancelled read is marked with the same text the tests compare against; any other failure
    // records its status number and the device error.
    if (result.status == TextLogReader::Status::Cancelled)
        read.error = QStringLiteral("Отмена");
    else if (result.status != TextLogReader::Status::Read)
        read.error = QStringLiteral("status %1 %2").arg(int(result.status)).arg(result.deviceError);
    // The parameters are kept even on failure, but params points into them only after a full read.
    read.owner = std::move(result.params);
    if (result.status == TextLogReader::Status::Read)
        read.params = &read.owner.items();
    return read;
}

bool sameBits(double a, double b)
{
    // memcmp compares the bit patterns: -0 and 0 differ, and two NaNs with equal bits match, where
    // == would say the opposite. The "-0" cell of LogMaker::number depends on this.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field the reader sets, compared bit for bit; the first difference is named.
QString difference(const QVector<LogParam *> &a, const QVector<LogParam *> &b)
{
    // Fields are checked in a fixed order and the first mismatch is returned with the parameter's
    // index and name; an empty string means the two reads agree.
    if (a.size() != b.size())
        return QStringLiteral("parameter count %1 / %2").arg(a.size()).arg(b.size());
    for (int i = 0; i < a.size(); ++i) {
        const LogParam &x = *a.at(i);
        const LogParam &y = *b.at(i);
        const QString where = QStringLiteral("parameter %1 (%2): ").arg(i).arg(x.name);
        if (x.name != y.name)
            return where + QStringLiteral("name");
        if (x.samples.size() != y.samples.size())
            return where + QStringLiteral("sample count %1 / %2").arg(x.samples.size()).arg(y.samples.size());
        for (size_t k = 0; k < x.samples.size(); ++k) {
            if (!sameBits(x.samples[k], y.samples[k]))
                return where + QStringLiteral("sample %1: %2 / %3").arg(k).arg(x.samples[k]).arg(y.samples[k]);
        }
        // Equal capacity shows that the threaded read reserved its columns just as the single pass
        // did.
        if (x.samples.capacity() != y.samples.capacity())
            return where + QStringLiteral("capacity");
        if (x.timeStamps != y.timeStamps)
            return where + QStringLiteral("time stamps");
        if (!sameBits(x.keyOffset, y.keyOffset) || !sameBits(x.keyStep, y.keyStep) || x.keysInMsec != y.keysInMsec)
            return where + QStringLiteral("keys");
        if (x.iqEnabled != y.iqEnabled || x.iq != y.iq || !sameBits(x.multiplier, y.multiplier) || x.dirty != y.dirty)
            return where + QStringLiteral("scaling");
        if (x.enabled != y.enabled || x.isTimeColumn != y.isTimeColumn)
            return where + QStringLiteral("time column flags");
        // The colour is compared too, so each read must start from the same graphColourIndex.
        if (x.count != y.count || x.begin != y.begin || x.end != y.end || x.colour != y.colour)
            return where + QStringLiteral("range or colour");
    }
    return QString();
}

QByteArray cp1251(const QString &text)
{
    // Headers with Cyrillic names are written as windows-1251 bytes.
    return QTextCodec::codecForName("windows-1251")->fromUnicode(text);
}

// Generated logs with the awkward cases spread over their rows.
class LogMaker
{
public:
    // The same seed gives the same sequence of picks, so a data row is the same on every run.
    explicit LogMaker(unsigned seed)
        : random(seed)
    {
    }

    // A uniform integer from 0 to n-1: pick(3) gives 0, 1 or 2, so lineEnd gives CR LF one time in
    // three.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    QByteArray lineEnd() { return pick(3) == 0 ? "\r\n" : "\n"; }

    // Sometimes an empty line, with or without CR.
    QByteArray gap()
    {
        // Two of the twelve cases give an empty line, one ending in LF and one in CR LF.
        switch (pick(12)) {
        case 0:
            return "\n";
        case 1:
            return "\r\n";
        default:
            return QByteArray();
        }
    }

    QByteArray number()
    {
        // Eleven of the fourteen cases are awkward cells: empty, padded with spaces, text,
        // negative zero, inf, a value past the double range, the dash, an explicit sign and a very
        // long integer part. The other three give a plain decimal with a comma: picks of 100042
        // and 7 give "42,7".
        switch (pick(14)) {
        case 0:
            return QByteArray();
        case 1:
            return " 2,5 ";
        case 2:
            return "abc";
        case 3:
            return "-0";
        case 4:
            return "inf";
        case 5:
            return "1e400";
        case 6:
            return "0";
        case 7:
            return "7";
        case 8:
            return "-";
        case 9:
            return "+3,25";
        case 10:
            return "12345678901234567890,5";
        default:
            return QByteArray::number(pick(200000) - 100000) + "," + QByteArray::number(pick(100));
        }
    }

    QByteArray formula()
    {
        // A formula cell such as "= -1500 / 2^3 * 4,7", with the divisor always 1 or 2.
        return "= " + QByteArray::number(pick(4000) - 2000) + " / " + QByteArray::number(1 + pick(2)) + "^"
               + QByteArray::number(pick(9)) + " * " + QByteArray::number(pick(5)) + "," + QByteArray::number(pick(10));
    }

    // The date reads as dd/MM/20yy hh:mm:ss:zzzz. A day of 31 or a month of 2 may be picked, so
    // 31/02 can come out.
    QByteArray date()
    {
        // Now and then a day that fits the pattern but does not exist.
        const int day = pick(10) == 0 ? 31 : 1 + pick(28);
        const int month = pick(10) == 0 ? 2 : 1 + pick(12);
        return QString::asprintf("%02d/%02d/20%02d %02d:%02d:%02d:%04d", day, month, pick(30), pick(24), pick(60),
                                 pick(60), pick(10000))
            .toLatin1();
    }

    // Data rows after a header; `cell(c, clean)` makes the cell of column c. The
    // first row and those around line 100 are clean, whole rows of plain cells
    // (dates and formulas aside), so that the head of the file reads as meant:
    // ';' detected from lines 98 to 100 and the data starting at the first row.
    template <typename Cell>
    QByteArray rows(int count, int columns, Cell cell, bool millis = true)
    {
        // Every row in turn draws its gap, time cell, cells and line end from the shared
        // generator, so the order of calls fixes the whole log.
        QByteArray out;
        for (int r = 0; r < count; ++r) {
            const bool clean = r == 0 || (r >= 85 && r < 100);
            if (!clean)
                out += gap();
            // With millis the time is r*10 plus 0 to 2, so row 3 holds 30, 31 or 32. Without it,
            // two leading columns are written: r and r*5.
            out += millis ? QByteArray::number(r * 10 + pick(3)) : QByteArray::number(r) + ";" + QByteArray::number(r * 5);
            // Now and then a row ends early.
            const int last = !clean && pick(15) == 0 ? pick(columns) : columns;
            for (int c = 0; c < last; ++c)
                out += ";" + cell(c, clean);
            out += lineEnd();
        }
        return out;
    }

    QByteArray integer() { return QByteArray::number(pick(2000) - 1000); }

private:
    std::mt19937 random;
};

} // namespace

// Lets QFETCH take TextLogOptions from the data table.
Q_DECLARE_METATYPE(TextLogOptions)

class TestTextLogThreads : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts with the same colour index, so the colours the readers assign can be
    // compared.
    void init() { graphColourIndex = 3; }

    void sameAsSinglePass_data();
    void sameAsSinglePass();
    void smallLogIsReadInOnePass();
    void cancelStopsEveryThread();
    void wideHeadSameOnEveryThreadCount_data();
    void wideHeadSameOnEveryThreadCount();
    void blocksCoverEveryItemAndPassAFailureOn();
};

// All rows share one LogMaker, so each row's log depends on the rows built before it.
void TestTextLogThreads::sameAsSinglePass_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TextLogOptions>("options");

    const TextLogOptions permanent;
    LogMaker make(20251013);
    auto plainCell = [&](int, bool clean) { return clean ? make.integer() : make.number(); };
    QTest::newRow("plain cells, empty lines, short rows, CR LF")
        << QByteArray("Time;A;B;C;D\r\n") + make.rows(300, 4, plainCell) << permanent;
    QTest::newRow("last line without line end")
        << QByteArray("Time;A;B\n") + make.rows(120, 2, plainCell) + "9999;1;2" << permanent;
    // The title line comes before the header, and the second data row is "2" alone, a short row
    // that holds only its time.
    QTest::newRow("title line, time keys from a short second row")
        << QByteArray("Log of 13.10.2025\nTime;A;B\n5;1;2\n\n\r\n2\n") + make.rows(120, 2, plainCell) << permanent;

    auto formulaCell = [&](int c, bool clean) {
        return c < 2 ? make.formula() : clean ? make.integer() : make.number();
    };
    // Formulas fill the first two cells after the point number and time columns, which rows writes
    // when millis is false.
    QTest::newRow("formula cells of a saved _calc file")
        << cp1251(QStringLiteral("№ точки;Время, мсек;U;I;N\n")) + make.rows(200, 3, formulaCell, false) << permanent;

    auto dateCell = [&](int c, bool clean) { return c == 0 ? make.date() : clean ? make.integer() : make.number(); };
    QTest::newRow("date cells") << cp1251(QStringLiteral("Time;Дата;A\n")) + make.rows(200, 2, dateCell) << permanent;

    TextLogOptions axis;
    axis.generatedAxis = true;
    QTest::newRow("generated axis") << QByteArray("Time;A;B\n") + make.rows(150, 2, plainCell) << axis;

    // Change logs: every kind of mark, in runs long enough to span several
    // stretches; the number mark also in the first data row.
    auto markedCell = [&](const QByteArray &mark) {
        return [&make, mark](int, bool clean) {
            return clean ? make.integer() : make.pick(3) == 0 ? make.number() : mark;
        };
    };
    TextLogOptions empty;
    empty.logType = TextLogOptions::LogType::Change;
    empty.absentMark = TextLogOptions::AbsentMark::EmptyCell;
    QTest::newRow("change log, empty cells") << QByteArray("Time;A;B;C\n") + make.rows(300, 3, markedCell("")) << empty;
    TextLogOptions number = empty;
    number.absentMark = TextLogOptions::AbsentMark::Number;
    number.absentValue = 7;
    // The first data row already holds the mark 7, so the first row of the reference read is a
    // marked row.
    QTest::newRow("change log, number mark, also in the first row")
        << QByteArray("Time;A;B;C\n0;7;7;1\n") + make.rows(300, 3, markedCell("7")) << number;
    TextLogOptions zero = number;
    zero.absentValue = 0;
    QTest::newRow("change log, number mark 0 and text cells")
        << QByteArray("Time;A;B\n") + make.rows(300, 2, markedCell("x")) << zero;
    TextLogOptions symbol = empty;
    symbol.absentMark = TextLogOptions::AbsentMark::Symbol;
    symbol.absentSymbol = QStringLiteral("-");
    QTest::newRow("change log, character mark")
        << QByteArray("Time;A;B;C\n") + make.rows(300, 3, markedCell("-")) << symbol;
    QTest::newRow("change log, character mark, dates and formulas")
        << cp1251(QStringLiteral("№ точки;Время, мсек;Дата;U\n")) + make.rows(200, 2, [&](int c, bool clean) {
               return !clean && make.pick(2) == 0 ? QByteArray("-") : c == 0 ? make.date() : make.formula();
           }, false) << symbol;
}

void TestTextLogThreads::sameAsSinglePass()
{
    QFETCH(QByteArray, content);
    QFETCH(TextLogOptions, options);

    TextLogOptions single = options;
    single.threads = 1;
    // One thread with 1-byte stretches is the reference for every variant below.
    const Read reference = readWith(content, single, FromBuffer, 1);
    QCOMPARE(reference.error, QString());
    QVERIFY(reference.params);
    // More than 50 samples shows that the reference read got past its first rows.
    QVERIFY(reference.params->first()->nSamples() > 50);

    TextLogOptions threaded = options;
    threaded.threads = 4;
    struct Variant
    {
        Source source;
        qint64 chunkBytes;
        int blockSize;
    };
    // The stretch sizes run from 1 byte to larger than many logs; block sizes of 16 and 17 are set
    // only for the file and plain device sources.
    const Variant variants[] = {{FromBuffer, 1, 0},    {FromBuffer, 7, 0},        {FromBuffer, 64, 0},
                                {FromBuffer, 1000, 0}, {FromFile, 1, 16},         {FromFile, 300, 17},
                                {FromFile, 5000, 0},   {FromPlainDevice, 13, 16}, {FromPlainDevice, 2000, 0}};
    for (const Variant &v : variants) {
        // The colour index is reset before each read, since each read assigns colours from it.
        graphColourIndex = 3;
        const Read read = readWith(content, threaded, v.source, v.chunkBytes, v.blockSize);
        const QString variant = QStringLiteral(" (source %1, stretches of %2 bytes, blocks of %3)")
                                    .arg(v.source)
                                    .arg(v.chunkBytes)
                                    .arg(v.blockSize);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error + variant));
        QVERIFY(read.params);
        const QString diff = difference(*reference.params, *read.params);
        QVERIFY2(diff.isEmpty(), qPrintable(diff + variant));
        // The threaded read must leave the shared counter where the single pass left it.
        QCOMPARE(read.counter, reference.counter);
    }
}

void TestTextLogThreads::smallLogIsReadInOnePass()
{
    // At the default stretch size a small log is one stretch; a log of exactly one
    // stretch is read without threads and gives the same.
    QByteArray content("Time;A\n");
    for (int i = 0; i < 1000; ++i)
        content += QByteArray::number(i) + ";" + QByteArray::number(i % 17) + ",5\n";
    TextLogOptions options;
    // Stretch size 0 keeps the reader's default; content.size() makes the whole log exactly one
    // stretch; both must equal the one-thread read.
    const Read automatic = readWith(content, options, FromFile, 0);
    const Read whole = readWith(content, options, FromFile, content.size());
    options.threads = 1;
    const Read single = readWith(content, options, FromFile, 1);
    QVERIFY(automatic.params && whole.params && single.params);
    QCOMPARE(difference(*automatic.params, *single.params), QString());
    QCOMPARE(difference(*whole.params, *single.params), QString());
}

void TestTextLogThreads::cancelStopsEveryThread()
{
    // Counts the entries in /proc/self/task, one for each thread of the process, so the check
    // needs that directory to be present.
    const auto threadsRunning = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    QByteArray content("Time;A;B;C\n");
    for (int i = 0; i < 60000; ++i)
        content += QByteArray::number(i) + ";1,5;-2,25;" + QByteArray::number(i % 1000) + "\n";
    TextLogOptions options;
    options.threads = 4;
    const int before = threadsRunning();
    QVERIFY2(before > 0, "/proc/self/task cannot be listed: the threads left running are not counted");
    for (Source source : {FromBuffer, FromFile}) {
        int calls = 0;
        // Cancel at the first report, with the stretches under way on every thread.
        const Read read = readWith(content, options, source, 4096, 0, [&](int) { return ++calls > 1; });
        QCOMPARE(read.error, QStringLiteral("Отмена"));
        // A cancelled read has no parameters and is never polled again, so calls stays at 1.
        QVERIFY(!read.params);
        QCOMPARE(calls, 1);
        // A joined thread leaves the process's task list a moment after the join,
        // longer on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(threadsRunning(), before, TestBounds::answerMs);
    }
}

void TestTextLogThreads::wideHeadSameOnEveryThreadCount_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("prefix");

    // Past the width from which names and columns are made on several threads.
    constexpr int columns = 70000;
    QByteArray line = "0";
    QByteArray header = "Time";
    for (int c = 1; c <= columns; ++c) {
        // Column c holds (c % 97) + 0.5, written with a decimal comma.
        line += ';' + QByteArray::number(c % 97) + ",5";
        header += ";N" + QByteArray::number(c);
    }
    QTest::newRow("one line, generated header") << line + '\n' << QStringLiteral("CH");
    QTest::newRow("named header, three rows")
        << header + '\n' + line + '\n' + line + '\n' + line.left(line.size() / 2) + '\n' << QStringLiteral("N");
}

void TestTextLogThreads::wideHeadSameOnEveryThreadCount()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, prefix);
    // The header and data lines would fill the log.
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));

    TextLogOptions single;
    single.threads = 1;
    const Read reference = readWith(content, single, FromBuffer, 0);
    QCOMPARE(reference.error, QString());
    QVERIFY(reference.params);
    const QVector<LogParam *> &params = *reference.params;
    QCOMPARE(params.size(), 70000);
    // Every 997th column is checked. At i = 997 the name is prefix plus "998", the sample is 998 %
    // 97 + 0.5 = 28.5, and the colour is entry 997 % 15 = 7.
    for (int i = 0; i < params.size(); i += 997) {
        QCOMPARE(params.at(i)->name, prefix + QString::number(i + 1));
        QCOMPARE(params.at(i)->colour, QColor(defaultGraphColours.at(i % 15)));
        QCOMPARE(params.at(i)->samples.front(), (i + 1) % 97 + 0.5);
    }
    QCOMPARE(params.last()->name, prefix + QStringLiteral("70000"));

    // Reads of the file with threads set to 0 and to 4 must match the one-thread read field for
    // field.
    for (int threads : {0, 4}) {
        TextLogOptions options;
        options.threads = threads;
        graphColourIndex = 3;
        const Read read = readWith(content, options, FromFile, 0);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QVERIFY(read.params);
        const QString diff = difference(params, *read.params);
        QVERIFY2(diff.isEmpty(), qPrintable(diff + QStringLiteral(" (threads %1)").arg(threads)));
    }
    // Turns the debug filter off again so later tests log as before.
    QLoggingCategory::setFilterRules(QString());
}

void TestTextLogThreads::blocksCoverEveryItemAndPassAFailureOn()
{
    // 10007 is not a multiple of 64: 156 whole blocks cover 9984 items and the last block holds
    // 23.
    constexpr size_t count = 10007;
    // Atomics let blocks on different threads increment the counts at the same time; every count
    // must end at 1.
    std::vector<std::atomic<int>> visits(count);
    ColumnMemory::forBlocks(count, 64, 4, [&visits](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            ++visits[i];
    });
    for (size_t i = 0; i < count; ++i)
        QCOMPARE(visits[i].load(), 1);

    // A block that runs out of memory ends the run with that failure, every thread ended.
    const auto threadsRunning = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const int before = threadsRunning();
    QVERIFY2(before > 0, "/proc/self/task cannot be listed: the threads left running are not counted");
    bool thrown = false;
    try {
        // Only the block starting at 3200 (block 50) throws, and the bad_alloc must come out of
        // forBlocks to the caller.
        ColumnMemory::forBlocks(count, 64, 4, [](size_t begin, size_t) {
            if (begin == 64 * 50)
                throw std::bad_alloc();
        });
    } catch (const std::bad_alloc &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // After the failure every worker must have ended, so the thread count falls back to its
    // earlier value.
    QTRY_COMPARE_WITH_TIMEOUT(threadsRunning(), before, TestBounds::answerMs);
}

VORANTIX_CORE_TEST_MAIN(TestTextLogThreads)
#include "tst_textlog_threads.moc"
