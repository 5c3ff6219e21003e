// A worker thread that cannot be started (no thread, or no memory for one) leaves the
// readers' work to the threads they have: each read gives the same data as with
// every thread, and the process lives on. The hook makes a chosen start fail.
#include "data/logparam.h"
#include "files/binlogreader.h"
#include "files/columnmemory.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"
#include "files/threadstart.h"

#include "paramcolumns.h"
#include "scaninputs.h"
#include "testcoreapp.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QtTest>

#include <new>
#include <random>
#include <system_error>

namespace {

enum class Reader { WideHead, Chunked, Binary };

// What a read gave: its error ("" when read), the names and the samples.
struct Outcome
{
    QString error;
    QStringList names;
    Columns columns;
};

QByteArray binaryLog()
{
    // Past the size from which a binary log is decoded on several threads.
    constexpr int words = 30 * 150000;
    std::mt19937 random(31);
    QByteArray bytes(2 * words, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

QByteArray contentFor(Reader reader)
{
    switch (reader) {
    case Reader::WideHead:
        // Wide enough for its names and columns to be made on several threads, and
        // one stretch of rows: the single pass.
        return ScanInputs::wideLog(3, 70001);
    case Reader::Chunked:
        return ScanInputs::wideLog(3000, 8);
    case Reader::Binary:
        return binaryLog();
    }
    return QByteArray();
}

Outcome readWith(Reader reader, const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Outcome outcome;
    if (reader == Reader::Binary) {
        BinLogReader::Options options;
        BinLogReader::Result result = BinLogReader::read(buffer, options);
        outcome.error = result.error;
        for (const std::vector<double> &c : result.columns)
            outcome.columns << QVector<double>(c.begin(), c.end());
        return outcome;
    }
    TextLogOptions options;
    options.threads = 4;
    TextLogReader text(options);
    if (reader == Reader::Chunked)
        text.setChunkBytes(4096);
    ProgressPoll progress([] { return false; }, [](int) {});
    quint32 counter = 0;
    TextLogReader::Result result = text.read(buffer, nullptr, &progress, counter);
    if (result.status != TextLogReader::Status::Read)
        outcome.error = QStringLiteral("status %1").arg(int(result.status));
    outcome.names = names(result.params.items());
    outcome.columns = columns(result.params.items());
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(ThreadStart::Failure)

class TestThreadStarts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void failedStartLeavesTheWorkToFewerThreads_data();
    void failedStartLeavesTheWorkToFewerThreads();

private:
    QMap<int, QByteArray> contents;
    QMap<int, Outcome> expected;
    // How many of the first starts a row waits for the binary read makes here.
    int binaryStarts = 0;
};

void TestThreadStarts::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    for (Reader reader : {Reader::WideHead, Reader::Chunked, Reader::Binary}) {
        const int key = static_cast<int>(reader);
        contents[key] = contentFor(reader);
        expected[key] = readWith(reader, contents[key]);
        QCOMPARE(expected[key].error, QString());
    }
    QCOMPARE(expected[int(Reader::WideHead)].names.size(), 70000);
    QCOMPARE(expected[int(Reader::Chunked)].columns.value(6).size(), 3000);
    QCOMPARE(expected[int(Reader::Binary)].columns.value(29).size(), 150000);

    // The binary reader shares each of its blocks among as many threads as the
    // machine has cores (up to 8): on two cores it starts one thread a block, fewer
    // than the last start a row waits for. Counted by letting one start fail at a time.
    const int mostAwaited = 4;
    while (binaryStarts < mostAwaited) {
        ThreadStart::failStart(binaryStarts + 1, ThreadStart::Failure::SystemError);
        const Outcome outcome = readWith(Reader::Binary, contents[int(Reader::Binary)]);
        const int failed = ThreadStart::failures();
        ThreadStart::disarm();
        QCOMPARE(outcome.error, QString());
        if (failed == 0)
            break;
        ++binaryStarts;
    }
    if (ColumnMemory::usableCores() >= 2)
        QVERIFY2(binaryStarts >= 1, "the binary read started no thread on a machine of several cores");
}

void TestThreadStarts::cleanup()
{
    ThreadStart::disarm();
}

void TestThreadStarts::failedStartLeavesTheWorkToFewerThreads_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<ThreadStart::Failure>("failure");
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("onward");

    const QPair<Reader, const char *> readers[] = {
        {Reader::WideHead, "wide head"}, {Reader::Chunked, "chunked text"}, {Reader::Binary, "binary"}};
    const QPair<ThreadStart::Failure, const char *> failures[] = {
        {ThreadStart::Failure::SystemError, "system_error"}, {ThreadStart::Failure::OutOfMemory, "bad_alloc"}};
    // The first start; the second (a start among others of the same pass); the
    // fourth (in the text readers, the first of their second pass); every start.
    const QPair<int, bool> starts[] = {{1, false}, {2, false}, {4, false}, {1, true}};
    for (const auto &reader : readers) {
        for (const auto &failure : failures) {
            for (const auto &start : starts) {
                const QString which = start.second ? QStringLiteral("every start")
                                                   : QStringLiteral("start %1").arg(start.first);
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(reader.second, failure.second, which)))
                    << reader.first << failure.first << start.first << start.second;
            }
        }
    }
}

void TestThreadStarts::failedStartLeavesTheWorkToFewerThreads()
{
    QFETCH(Reader, reader);
    QFETCH(ThreadStart::Failure, failure);
    QFETCH(int, nth);
    QFETCH(bool, onward);
    if (reader == Reader::Binary && nth > binaryStarts)
        QSKIP(qPrintable(QStringLiteral("On a machine of %1 core(s) the binary read starts %2 thread(s): start %3 never comes")
                             .arg(ColumnMemory::usableCores())
                             .arg(binaryStarts)
                             .arg(nth)));

    ThreadStart::failStart(nth, failure, onward);
    const Outcome outcome = readWith(reader, contents[int(reader)]);
    const int failed = ThreadStart::failures();
    ThreadStart::disarm();
    QVERIFY2(failed >= 1, "the read started fewer threads than the hook waited for");
    if (!onward)
        QCOMPARE(failed, 1);
    const Outcome &want = expected[int(reader)];
    QCOMPARE(outcome.error, QString());
    QCOMPARE(outcome.names, want.names);
    QVERIFY(outcome.columns == want.columns);
}

VORANTIX_CORE_TEST_MAIN(TestThreadStarts)

#include "tst_threadstarts.moc"
