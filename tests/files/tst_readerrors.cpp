// Every reader against a device whose reads fail part-way, as on a failing disk or a
// broken network share: a failed read is never the end of the file. Each read ends
// with the device's error, with no list, nothing announced, no setting stored and no
// output left behind. Besides: a very wide line, running out of memory, and a file
// whose size reads as 0 while it has content.
#include "data/logparam.h"
#include "data/settings.h"
#include "files/binlogreader.h"
#include "files/fileoperations.h"
#include "files/lecroymerger.h"
#include "files/progresspoll.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include "failingdevice.h"
#include "failingfile.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <new>

Q_DECLARE_METATYPE(TextLogOptions::LogType)

namespace {

// A change log of 300 rows, empty cells marking no change: about 3 KB, so that the
// head (100 lines) ends well before the file does.
QByteArray changeLogBytes()
{
    QByteArray bytes("Time;A;B\n");
    for (int i = 0; i < 300; ++i)
        bytes += QByteArray::number(i) + ';' + (i % 3 ? QByteArray() : QByteArray::number(i)) + ';'
                 + QByteArray::number(i * 2) + '\n';
    return bytes;
}

// Where the read fails: in the head, in the counting pass over the rest, or in the
// row pass that reads the rest again.
enum Phase { InHead, InCount, InRows };

qint64 failPoint(Phase phase, qint64 size)
{
    switch (phase) {
    case InHead:
        return 10;
    case InCount:
        return size - 10;
    case InRows:
        return size + 10;
    }
    return 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

class TestReadErrors : public QObject
{
    Q_OBJECT
private slots:
    void init() { graphColourIndex = 0; }

    void textReaderEndsWithTheDeviceError_data();
    void textReaderEndsWithTheDeviceError();
    void textOpenAnnouncesAndStoresNothing_data();
    void textOpenAnnouncesAndStoresNothing();
    void binaryReaderEndsWithTheDeviceError_data();
    void binaryReaderEndsWithTheDeviceError();
    void mergeEndsWithUnreadableInput_data();
    void mergeEndsWithUnreadableInput();
    void wideLineReservesOneSamplePerColumn();
    void failedReservationIsOutOfMemory();
    void zeroSizeFileWithContentReads();
};

Q_DECLARE_METATYPE(Phase)

void TestReadErrors::textReaderEndsWithTheDeviceError_data()
{
    QTest::addColumn<TextLogOptions::LogType>("logType");
    QTest::addColumn<int>("threads");
    QTest::addColumn<Phase>("phase");
    const struct
    {
        const char *name;
        TextLogOptions::LogType type;
    } types[] = {{"permanent", TextLogOptions::LogType::Permanent}, {"change", TextLogOptions::LogType::Change}};
    const struct
    {
        const char *name;
        Phase phase;
    } phases[] = {{"head", InHead}, {"count", InCount}, {"rows", InRows}};
    for (const auto &type : types)
        for (int threads : {1, 4})
            for (const auto &phase : phases)
                QTest::addRow("%s, %s, in the %s", type.name, threads == 1 ? "one pass" : "threads", phase.name)
                    << type.type << threads << phase.phase;
}

void TestReadErrors::textReaderEndsWithTheDeviceError()
{
    QFETCH(TextLogOptions::LogType, logType);
    QFETCH(int, threads);
    QFETCH(Phase, phase);
    const QByteArray bytes = changeLogBytes();
    // Not a file and not a buffer: the threads read their stretches through it too.
    FailingDevice device(bytes, failPoint(phase, bytes.size()));
    TextLogOptions options;
    options.logType = logType;
    options.threads = threads;
    TextLogReader reader(options);
    reader.setBlockSize(64);
    reader.setChunkBytes(256);
    quint32 counter = 0;
    int polls = 0;
    ProgressPoll poll([&polls] { return ++polls < 0; }, ProgressPoll::Show());
    const TextLogReader::Result result = reader.read(device, nullptr, &poll, counter);
    QCOMPARE(int(result.status), int(TextLogReader::Status::ReadFailed));
    QCOMPARE(result.deviceError, FailingFile::errorText());
    QCOMPARE(textLogMessage(result), FailingFile::errorText());
    QVERIFY(result.params.isEmpty());
    // The head is read without a poll; the count asks for a cancel once per block,
    // and the rows once per line.
    QCOMPARE(polls > 0, phase != InHead);
}

void TestReadErrors::textOpenAnnouncesAndStoresNothing_data()
{
    QTest::addColumn<qint64>("failAt");
    // The head's reads take the whole of this small file (the counting and the row
    // passes are the core's cases above).
    QTest::newRow("first read") << qint64(0);
    QTest::newRow("in the header") << qint64(5);
    QTest::newRow("past the first data line") << qint64(2000);
}

void TestReadErrors::textOpenAnnouncesAndStoresNothing()
{
    QFETCH(qint64, failAt);
    TestWorkDir dir;
    const QString good = dir.write(QStringLiteral("good.csv"), "Time;A\n0;1\n");
    const QString failing = dir.write(QStringLiteral("failing.csv"), changeLogBytes());
    FileOperations files;
    files.batchMode = true;
    QVERIFY(files.open(good, 2));
    files.inputFile = [failAt](const QString &path) { return std::make_unique<FailingFile>(path, failAt); };
    QSignalSpy status(&files, &FileOperations::newStatus);
    // The loaded list stays as it was after the failed read; open drops it first.
    QVector<LogParam *> *loaded = files.params;
    QCOMPARE(files.readText(*files.openInput(failing), QStringLiteral("auto")), FailingFile::errorText());
    QCOMPARE(files.params, loaded);
    QVERIFY(!files.open(failing, 2));
    QVERIFY(!files.params);
    QCOMPARE(status.size(), 0);
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), good);
}

void TestReadErrors::binaryReaderEndsWithTheDeviceError_data()
{
    QTest::addColumn<qint64>("failAt");
    // 4 bytes skipped, then 666 rows of three words; only the words are read.
    QTest::newRow("first read") << qint64(0);
    QTest::newRow("in the first row") << qint64(3);
    QTest::newRow("before the last word") << qint64(3996 - 2);
}

void TestReadErrors::binaryReaderEndsWithTheDeviceError()
{
    QFETCH(qint64, failAt);
    TestWorkDir dir;
    QByteArray bytes(4000, '\x01');
    const QString good = dir.write(QStringLiteral("good.bin"), QByteArray(10, '\x02'));
    const QString failing = dir.write(QStringLiteral("failing.bin"), bytes);

    FailingFile file(failing, failAt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    BinLogReader::Options options;
    options.bytesOffset = 4;
    options.countParams = 3;
    const BinLogReader::Result core = BinLogReader::read(file, options);
    QCOMPARE(core.error, FailingFile::errorText());
    QVERIFY(core.columns.empty());

    Settings *settings = Settings::instance();
    settings->setValue(Settings::BytesOffset, 4);
    settings->setValue(Settings::CountParametrs, 3);
    FileOperations files;
    files.batchMode = true;
    QVERIFY(files.open(good, 1));
    files.inputFile = [failAt](const QString &path) { return std::make_unique<FailingFile>(path, failAt); };
    QSignalSpy status(&files, &FileOperations::newStatus);
    QVERIFY(!files.open(failing, 1));
    QVERIFY(!files.params);
    QCOMPARE(status.size(), 0);
    QCOMPARE(settings->value(Settings::LastFile).toString(), good);
}

void TestReadErrors::mergeEndsWithUnreadableInput_data()
{
    QTest::addColumn<int>("failingInput");
    QTest::addColumn<qint64>("failAt");
    // Each channel file holds 200 lines of about 10 bytes.
    QTest::newRow("first input, first read") << 0 << qint64(0);
    QTest::newRow("first input, in its first line") << 0 << qint64(4);
    QTest::newRow("first input, half-way") << 0 << qint64(1000);
    QTest::newRow("second input, first read") << 1 << qint64(0);
    QTest::newRow("second input, half-way") << 1 << qint64(1000);
}

// The merge used to loop for ever on a failed first input, writing ";;" rows.
void TestReadErrors::mergeEndsWithUnreadableInput()
{
    QFETCH(int, failingInput);
    QFETCH(qint64, failAt);
    TestWorkDir dir;
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += QByteArray::number(i) + ' ' + QByteArray::number(i * 1.5) + '\n';
    const QStringList inputs{dir.write(QStringLiteral("scope/C1run.dat"), lines),
                             dir.write(QStringLiteral("scope/C2run.dat"), lines)};
    const QString failing = inputs.at(failingInput);
    FileOperations files;
    files.batchMode = true;
    files.inputFile = [failing, failAt](const QString &path) -> std::unique_ptr<QFile> {
        if (path == failing)
            return std::make_unique<FailingFile>(path, failAt);
        return std::make_unique<QFile>(path);
    };
    QString output;
    QCOMPARE(files.mergeLecroy(inputs, output), int(LecroyMerger::InputNotOpened));
    QCOMPARE(output, dir.filePath(QStringLiteral("scope/ALL_run.dat")));
    QCOMPARE(entriesOf(dir.filePath(QStringLiteral("scope"))),
             (QStringList{QStringLiteral("C1run.dat"), QStringLiteral("C2run.dat")}));
}

// Each column is reserved once, for the rows counted: one line of 200,000 columns
// takes room for one sample per column, not a stock of samples for each.
void TestReadErrors::wideLineReservesOneSamplePerColumn()
{
    QByteArray line("0");
    line.reserve(200000 * 2);
    for (int i = 1; i < 200000; ++i)
        line += ";7";
    line += '\n';
    FailingDevice device(line, line.size() * 4);
    TextLogReader reader;
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(device, nullptr, nullptr, counter);
    QCOMPARE(int(result.status), int(TextLogReader::Status::Read));
    QCOMPARE(result.params.size(), 199999);
    QCOMPARE(result.params.at(0)->name, QStringLiteral("CH1"));
    for (const LogParam *p : result.params.items()) {
        QCOMPARE(p->samples.size(), size_t(1));
        QCOMPARE(p->samples.capacity(), size_t(1));
    }
    QCOMPARE(result.params.at(199998)->samples.front(), 7.0);
}

void TestReadErrors::failedReservationIsOutOfMemory()
{
    const QByteArray bytes = changeLogBytes();
    FailingDevice device(bytes, bytes.size() * 4);
    TextLogReader reader;
    qint64 asked = 0;
    reader.setReservationCheck([&asked](qint64 samples) {
        asked = samples;
        throw std::bad_alloc();
    });
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(device, nullptr, nullptr, counter);
    QCOMPARE(asked, qint64(300 * 2));
    QCOMPARE(int(result.status), int(TextLogReader::Status::OutOfMemory));
    QCOMPARE(textLogMessage(result), QStringLiteral("Недостаточно памяти для чтения файла"));
    QVERIFY(result.params.isEmpty());
}

// Files such as those in /proc have the size 0 and yet content: the share of the
// bytes read is never divided by that size (the sanitizer build catches it).
void TestReadErrors::zeroSizeFileWithContentReads()
{
    QFile file(QStringLiteral("/proc/self/statm")); // seven blank-separated numbers
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("no /proc/self/statm here");
    QCOMPARE(file.size(), qint64(0));
    TextLogReader reader;
    QList<int> shown;
    ProgressPoll poll(ProgressPoll::Cancelled(), [&shown](int percent) { shown.append(percent); });
    quint32 counter = 0;
    const TextLogReader::Result result = reader.read(file, nullptr, &poll, counter);
    QCOMPARE(int(result.status), int(TextLogReader::Status::Read));
    QCOMPARE(result.params.size(), 6);
    QCOMPARE(result.params.at(0)->samples.size(), size_t(1));
    QVERIFY(result.params.at(0)->samples.front() > 0); // the resident pages
    QCOMPARE(shown, QList<int>());
}

VORANTIX_TEST_MAIN(TestReadErrors)
#include "tst_readerrors.moc"
