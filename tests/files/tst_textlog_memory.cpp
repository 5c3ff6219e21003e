// The text reader's plan of memory: a small file whose header names many columns
// over many short rows plans for far more samples than the memory holds (the
// missing cells are filled). It is refused after the row count, before anything per
// column is allocated, with a text that names the parameters and rows. Through a
// pipe, whose rows cannot be counted first, the same plan is held as they arrive.
// Each read runs in a memory cgroup of a fixed size (a stand-in folder), so that it
// is refused on a host of any size, as inside a container.
#include "data/logparam.h"
#include "files/progresspoll.h"
#include "files/samplebudget.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"
#include "platform/machinememory.h"

#include "fakecgroup.h"
#include "fifowriter.h"
#include "processmeter.h"
#include "residentmemory.h"
#include "scaninputs.h"
#include "testapp.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QtTest>

class TestTextLogMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The reader prints its header line, here a million names.
        QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    }

    void headerOfAMillionColumnsOverShortRowsIsRefused();
    void throughAPipeTheSamePlanIsRefusedAsRowsArrive();
    void planPastTheCgroupRoomIsRefused();
    void groupFileCacheIsRoom_data();
    void groupFileCacheIsRoom();
    void refusalTellsNeedAndRoomApart_data();
    void refusalTellsNeedAndRoomApart();
    void fileThatFitsFillsMissingCellsAsBefore();
    void planSaturates();
    void drawnParameterLongerThanAGraphIsRefused();
};

namespace {

TextLogReader::Result readBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ProgressPoll progress([] { return false; }, [](int) {});
    TextLogReader reader;
    quint32 counter = 0;
    return reader.read(buffer, nullptr, &progress, counter);
}

// 1,000,000 names over 20,000 rows "1;2": about 9 MB that plan for 160 GB of samples.
// The sanitizer builds unwind the stack of every allocation, and a million names
// then take minutes; they plan the same 160 GB from 50,000 names over 400,000 rows.
#if defined(__SANITIZE_ADDRESS__)
constexpr int wideColumns = 50000;
constexpr int wideRows = 400000;
#else
constexpr int wideColumns = 1000000;
constexpr int wideRows = 20000;
#endif

// The memory cgroup the 160 GB plans run in: a desktop's worth, far below the plan.
constexpr qint64 groupLimit = qint64(16) << 30;

} // namespace

void TestTextLogMemory::headerOfAMillionColumnsOverShortRowsIsRefused()
{
    const FakeCgroup group;
    group.limitTo(groupLimit);
    const QByteArray bytes = ScanInputs::namesOverShortRows(wideColumns, wideRows);

    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    const TextLogReader::Result result = readBytes(bytes);
    const qint64 cpu = ProcessMeter::cpuMs() - cpuBefore;
    const qint64 rise = ResidentMemory::peak() - before;
    // Before the plan this read filled missing cells for minutes. The bound is on the
    // processor time, which other work on the machine does not add to, generous for
    // one whose page faults are slow (the Release figure is vorantix_bench's
    // "wideline" case).
#if defined(__SANITIZE_ADDRESS__)
    const qint64 boundMs = 20000;
#else
    const qint64 boundMs = 3000;
#endif
    QVERIFY2(cpu < boundMs, qPrintable(QString::number(cpu)));
    QVERIFY2(rise < qint64(200) << 20, qPrintable(QString::number(rise >> 20)));
    QCOMPARE(result.status, TextLogReader::Status::TooLargeForMemory);
    QVERIFY(result.params.isEmpty());
    const QString message = textLogMessage(result);
    QVERIFY(message.startsWith(QStringLiteral("Недостаточно памяти для чтения файла: параметров %1, строк %2")
                                   .arg(wideColumns)
                                   .arg(wideRows)));
    QCOMPARE(message, SampleBudget(wideColumns, wideRows).refusal());
}

// The same 160 GB plan through a FIFO: no size and no row count beforehand, so the
// plan is held against the memory as the rows arrive, and refused once it passes it,
// in the words of the regular file's refusal and with what was taken let go.
void TestTextLogMemory::throughAPipeTheSamePlanIsRefusedAsRowsArrive()
{
    const FakeCgroup group;
    group.limitTo(groupLimit);
    FifoWriter writer(ScanInputs::namesOverShortRows(wideColumns, wideRows));
    QVERIFY(writer.isValid());
    QFile pipe(writer.path());
    QVERIFY(pipe.open(QIODevice::ReadOnly));
    QVERIFY(pipe.isSequential());

    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    ProgressPoll progress([] { return false; }, [](int) {});
    TextLogReader reader;
    quint32 counter = 0;
    TextLogReader::Result result = reader.read(pipe, nullptr, &progress, counter);
    const qint64 rise = ResidentMemory::peak() - before;
    pipe.close();

    QCOMPARE(result.status, TextLogReader::Status::TooLargeForMemory);
    QVERIFY(result.params.isEmpty());
    // The parameters are made before the rows, which a pipe cannot count first; the
    // cells the rows leave out take nothing before the plan of all of them fits.
    // Before, the read went on filling until the machine ran out of memory.
    const qint64 bound = 2 * wideColumns * SampleBudget::parameterBytes() + (qint64(64) << 20);
    QVERIFY2(rise < bound, qPrintable(QStringLiteral("%1 MB").arg(rise >> 20)));
    const QString message = textLogMessage(result);
    const QString prefix =
        QStringLiteral("Недостаточно памяти для чтения файла: параметров %1, строк ").arg(wideColumns);
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    // It names the rows read when the plan passed the memory: one row fewer fits.
    const qint64 rowsRead = message.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(rowsRead > 0 && rowsRead <= wideRows);
    const SampleBudget plan(wideColumns, rowsRead);
    QCOMPARE(message, plan.refusal());
    QVERIFY(!plan.fits());
    QVERIFY(SampleBudget(wideColumns, rowsRead - 1).fits());
}

// 2,000 names over 400,000 rows of two cells: 1.6 MB that plan for 6.4 GB, which a
// machine of 24 GB holds but a container of 2 GiB does not. Before the group's limit
// counted, the read filled cells until the kernel killed the program.
void TestTextLogMemory::planPastTheCgroupRoomIsRefused()
{
    const FakeCgroup group;
    group.limitTo(qint64(2) << 30, qint64(256) << 20);
    const qint64 room = qint64(1792) << 20;
    const qint64 usable = usableMemoryBytes();
    QVERIFY(usable <= room);
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    const TextLogReader::Result result = readBytes(ScanInputs::namesOverShortRows(2000, 400000));
    const qint64 rise = ResidentMemory::peak() - before;
    QCOMPARE(result.status, TextLogReader::Status::TooLargeForMemory);
    QVERIFY(result.params.isEmpty());
    const QString message = textLogMessage(result);
    QCOMPARE(message, SampleBudget(2000, 400000).refusal());
    // On any host with more memory than the group leaves, the group's room is named.
    if (usable == room)
        QCOMPARE(message, QStringLiteral("Недостаточно памяти для чтения файла: параметров 2000, строк 400000 — "
                                         "нужно около 6.0 ГБ, а доступно 1.8 ГБ"));
    QVERIFY2(rise < qint64(64) << 20, qPrintable(QString::number(rise >> 20)));
}

namespace {

constexpr qint64 MiB = qint64(1) << 20;

} // namespace

// A group of 256 MiB of which 240 MiB are in use, and 2,000 names over 5,000 rows of
// two cells (80 MB of samples). When the use is mostly the page cache of files read
// before, active (read twice) or inactive, the kernel gives it back on demand and the
// log is read; when the group's processes hold it themselves, it is refused.
void TestTextLogMemory::groupFileCacheIsRoom_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("reads");
    QTest::newRow("active file cache") << QByteArray("anon 41943040\nactive_file 199229440\ninactive_file 10485760\n")
                                       << 216 * MiB << true;
    QTest::newRow("inactive file cache") << QByteArray("anon 41943040\nactive_file 0\ninactive_file 209715200\n")
                                         << 216 * MiB << true;
    QTest::newRow("held by the processes")
        << QByteArray("anon 241172480\nactive_file 10485760\ninactive_file 0\n") << 26 * MiB << false;
}

void TestTextLogMemory::groupFileCacheIsRoom()
{
    QFETCH(QByteArray, stat);
    QFETCH(qint64, room);
    QFETCH(bool, reads);
    const FakeCgroup group;
    group.limitTo(256 * MiB, 240 * MiB, stat);
    const qint64 usable = usableMemoryBytes();
    if (usable != room)
        QSKIP("the machine has less memory than the group's room");
    const TextLogReader::Result result = readBytes(ScanInputs::namesOverShortRows(2000, 5000));
    if (reads) {
        QCOMPARE(result.status, TextLogReader::Status::Read);
        QCOMPARE(result.params.size(), 2000);
        QCOMPARE(result.params.at(1999)->nSamples(), 5000);
    } else {
        QCOMPARE(result.status, TextLogReader::Status::TooLargeForMemory);
        QVERIFY(result.params.isEmpty());
        QCOMPARE(textLogMessage(result), SampleBudget(2000, 5000).refusal());
    }
}

// The refusal's amounts: from a gigabyte on in gigabytes, below it in megabytes, and
// never the same figure for what is needed and what is there (a 4,000,000-row log of
// three parameters drawn, in a group of 120,000,000 bytes, once read "нужно около
// 0.1 ГБ, а доступно 0.1 ГБ").
void TestTextLogMemory::refusalTellsNeedAndRoomApart_data()
{
    QTest::addColumn<qint64>("parameters");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<qint64>("givenBack");
    QTest::addColumn<QString>("amounts");
    const qint64 GiB = qint64(1) << 30;
    // Drawn: 288 MB of samples and points, 3 window rows and 24 MiB of working room.
    QTest::newRow("drawn, megabytes") << qint64(3) << qint64(4000000) << true << qint64(120000000) << qint64(0)
                                      << QStringLiteral("нужно около 299 МБ, а доступно 114 МБ");
    // What the shown log gives back counts for the points made after the read
    // (183 MiB here), never more.
    QTest::newRow("drawn, the shown log gives back a little")
        << qint64(3) << qint64(4000000) << true << qint64(120000000) << 50 * MiB
        << QStringLiteral("нужно около 299 МБ, а доступно 164 МБ");
    QTest::newRow("drawn, the shown log gives back much")
        << qint64(3) << qint64(4000000) << true << qint64(110000000) << GiB
        << QStringLiteral("нужно около 299 МБ, а доступно 288 МБ");
    QTest::newRow("read, what a shown log gives back does not count")
        << qint64(3) << qint64(4000000) << false << qint64(95000000) << GiB
        << QStringLiteral("нужно около 92 МБ, а доступно 90 МБ");
    QTest::newRow("read, megabytes") << qint64(3) << qint64(4000000) << false << qint64(95000000) << qint64(0)
                                     << QStringLiteral("нужно около 92 МБ, а доступно 90 МБ");
    QTest::newRow("gigabytes and megabytes") << qint64(1) << qint64(201326592) << false << 900 * MiB << qint64(0)
                                             << QStringLiteral("нужно около 1.5 ГБ, а доступно 900 МБ");
    // 1.04 GiB needed of 1.01 GiB: both would read 1.0.
    QTest::newRow("gigabytes of one tenth") << qint64(1) << qint64(139586437) << false << qint64(1.01 * GiB)
                                            << qint64(0) << QStringLiteral("нужно около 1.1 ГБ, а доступно 1.0 ГБ");
    QTest::newRow("nothing left") << qint64(2000) << qint64(400000) << false << qint64(0) << qint64(0)
                                  << QStringLiteral("нужно около 6.0 ГБ, а доступно 0 МБ");
}

void TestTextLogMemory::refusalTellsNeedAndRoomApart()
{
    QFETCH(qint64, parameters);
    QFETCH(qint64, rows);
    QFETCH(bool, drawn);
    QFETCH(qint64, room);
    QFETCH(qint64, givenBack);
    QFETCH(QString, amounts);
    const FakeCgroup group;
    group.limitTo(qMax<qint64>(room, 1), room == 0 ? 1 : 0);
    if (usableMemoryBytes() != room)
        QSKIP("the machine has less memory than the group's room");
    const SampleBudget plan(parameters, rows, drawn ? SampleBudget::Use::Drawn : SampleBudget::Use::Read, givenBack);
    QVERIFY(!plan.fits());
    QCOMPARE(plan.refusal(), QStringLiteral("Недостаточно памяти для чтения файла: параметров %1, строк %2 — ")
                                 .arg(parameters)
                                 .arg(rows)
                                 + amounts);
}

// Rows shorter than the header read their missing cells as 0, as before the plan.
void TestTextLogMemory::fileThatFitsFillsMissingCellsAsBefore()
{
    const TextLogReader::Result result = readBytes("Time;A;B;C\n0;1;2;3\n1;4\n2;5;6\n");
    QCOMPARE(result.status, TextLogReader::Status::Read);
    QCOMPARE(result.params.size(), 3);
    QCOMPARE(result.params.at(0)->samples, (std::vector<double>{1, 4, 5}));
    QCOMPARE(result.params.at(1)->samples, (std::vector<double>{2, 0, 6}));
    QCOMPARE(result.params.at(2)->samples, (std::vector<double>{3, 0, 0}));
    QCOMPARE(result.params.at(2)->keyStep, 1.0);
}

// Past 2^63 bytes the plan saturates instead of wrapping round to a small number.
void TestTextLogMemory::planSaturates()
{
    const SampleBudget hostile(2000000000, qint64(1) << 60);
    QCOMPARE(hostile.plannedBytes(), std::numeric_limits<qint64>::max());
    QVERIFY(!hostile.fits() || hostile.usableBytes() < 0);
}

// One graph's points are one Qt container of at most 2 GiB, 134,217,726 points: a
// drawn parameter longer than that is refused in any room, with a text that says so.
// A read alone (the converter's, which draws nothing) is planned by its memory alone.
void TestTextLogMemory::drawnParameterLongerThanAGraphIsRefused()
{
    const FakeCgroup group;
    group.limitTo(qint64(1) << 50);
    const qint64 most = SampleBudget::graphPointLimit();
    QCOMPARE(most, qint64(134217726));
    const SampleBudget longest(1, most + 1, SampleBudget::Use::Drawn);
    QVERIFY(!longest.fits());
    QCOMPARE(longest.refusal(), QStringLiteral("Файл слишком велик для показа: строк 134217727, а график параметра "
                                               "вмещает не больше 134217726 точек"));
    const QString memory = QStringLiteral("Недостаточно памяти для чтения файла: параметров 1, строк ");
    for (const SampleBudget &plan : {SampleBudget(1, most + 1), SampleBudget(1, most, SampleBudget::Use::Drawn)})
        QVERIFY2(plan.fits() || plan.refusal().startsWith(memory), qPrintable(plan.refusal()));
}

VORANTIX_TEST_MAIN(TestTextLogMemory)
#include "tst_textlog_memory.moc"
