/*
 * Tests the CSDF export in three ways: CsdfWriter writing to any QIODevice,
 * FileOperations::exportCsdfFile in batch mode returning a code and a message, and
 * FileOperations::exportCsdf driven through a save dialog and message boxes that DialogScript
 * answers. parseCsdf reads the written bytes back with its own rules, so record counts, header
 * keys and values are checked without relying on the writer's code. Test doubles swap the output
 * file (FullDiskFile, ReadOnlyFolderFile), fill up a QIODevice, cap the file size with
 * FileSizeLimit, or press Cancel with CancelOnShow. Each failure test that works on disk then
 * checks that the old target is unchanged byte for byte, or that no file appears.
 */
#include "data/logparam.h"
#include "files/csdfwriter.h"
#include "files/fileoperations.h"

#include "cancelonshow.h"
#include "configtestcore.h"
#include "dialogscript.h"
#include "fulldiskfile.h"
#include "readonlyfolderfile.h"
#include "ownedlist.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// What a CSDF reader of its own makes of a file, knowing nothing of the writer.
struct CsdfFile
{
    QMap<QString, QString> keys; // KEY='value' pairs of the #H block
    // Parameter names from the single line after "#N", with the '"…"' quoting around each one
    // removed.
    QStringList names;
    // One data point: a "#C" line and the values line that follows it.
    struct Record
    {
        // The sweep value, the second field of the "#C" line.
        double key = 0;
        // The count stated in the "#C" line. It is parsed as given and never compared with the
        // number of values.
        int nodes = 0;
        QVector<double> values;
    };
    QVector<Record> records;
    // True only when "#;" is the very last line. A "#;" followed by more lines still ends parsing
    // but leaves this false.
    bool endedProperly = false;
    // Empty on success. Otherwise it describes the first structural problem, and the fields hold
    // whatever was parsed up to that point.
    QString fault;
};

// Reads the file in a fixed order: "#H", KEY='value' lines up to "#N", one names line, then pairs
// of "#C key nodes" and values lines until "#;". A file that simply stops without "#;" gives no
// fault but leaves endedProperly false.
CsdfFile parseCsdf(const QByteArray &bytes)
{
    CsdfFile f;
    // Only a file whose last line ends in a line feed is read. Anything else is rejected before
    // any line is looked at.
    if (!bytes.endsWith('\n')) {
        f.fault = QStringLiteral("last line without line feed");
        return f;
    }
    // The final line feed is dropped before splitting, so no empty element is left at the end. For
    // example, "#H\n#N\n" splits into ["#H", "#N"].
    const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
    int i = 0;
    // QList::value gives an empty array past the end, so a file that is only "\n" fails here
    // instead of indexing out of range.
    if (lines.value(i++) != "#H") {
        f.fault = QStringLiteral("no #H");
        return f;
    }
    // Keys are runs of capital letters and values contain no apostrophe. Several pairs may share a
    // line, and a repeated key overwrites the earlier one in the QMap.
    const QRegularExpression pair(QStringLiteral("([A-Z]+)='([^']*)'"));
    for (; i < lines.size() && lines[i] != "#N"; ++i) {
        auto it = pair.globalMatch(QString::fromLatin1(lines[i]));
        while (it.hasNext()) {
            const auto m = it.next();
            f.keys.insert(m.captured(1), m.captured(2));
        }
    }
    // The increment happens after the comparison. If the loop ran out of lines, "#N" was never
    // found; otherwise i moves past "#N" to the names line.
    if (i++ >= lines.size()) {
        f.fault = QStringLiteral("no #N");
        return f;
    }
    const QRegularExpression name(QStringLiteral("'\"([^\"]*)\"'"));
    // If the names line is missing, value() gives an empty line and names stays empty.
    auto it = name.globalMatch(QString::fromLatin1(lines.value(i++)));
    while (it.hasNext())
        f.names.append(it.next().captured(1));
    // Everything after the names line is either a record pair or the closing "#;".
    for (; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line == "#;") {
            f.endedProperly = i == lines.size() - 1;
            break;
        }
        const QList<QByteArray> head = line.split(' ');
        // A header must have exactly three single-space fields starting with "#C" and be followed
        // by a values line. The fault reports i + 1 so that line numbers count from one.
        if (head.size() != 3 || head[0] != "#C" || i + 1 >= lines.size()) {
            f.fault = QStringLiteral("bad record at line %1").arg(i + 1);
            return f;
        }
        CsdfFile::Record r;
        r.key = head[1].toDouble();
        r.nodes = head[2].toInt();
        // The pre-increment consumes the values line so the loop continues with the next header.
        // Values are split on single spaces only.
        for (const QByteArray &v : lines[++i].split(' '))
            r.values.append(v.toDouble());
        f.records.append(r);
    }
    return f;
}

// Two parameters of three samples each, using ParamFactory's default step and start;
// writesTheExampleFile shows that these give keys 0, 1 and 2. Callers wrap the pointers in an
// OwnedList.
QVector<LogParam *> threePoints()
{
    QVector<LogParam *> list{ParamFactory::make(QStringLiteral("U1"), {1, 2, 3}),
                             ParamFactory::make(QStringLiteral("I2"), {10, 20, 30})};
    return list;
}

} // namespace

class TestCsdfExport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, so each test starts with graphColourIndex at
    // the same value whatever ran before it.
    void init() { graphColourIndex = 0; }

    void writesTheExampleFile();
    void readsBackWithAnIndependentParser();
    void onePointGivesEqualEnds();
    void keysFollowScanStartAndShortParametersWrap();
    void valuesAreRawSamples();
    void batchRefusesBadArguments_data();
    void batchRefusesBadArguments();
    void batchReportsUnwritableTarget();
    void failedWriteIsReported();
    void batchFullDiskGivesTheSystemsReason_data();
    void batchFullDiskGivesTheSystemsReason();
    void batchFailedLastWriteKeepsTheOldFile();
    void interactiveEmptyListWarns();
    void interactiveCancelledSaveWritesNothing();
    void interactiveFinalName_data();
    void interactiveFinalName();
    void interactiveFailedWriteIsReported_data();
    void interactiveFailedWriteIsReported();
    void interactiveCancelKeepsTheTarget_data();
    void interactiveCancelKeepsTheTarget();
    void namesWithALineEndAreRefused_data();
    void namesWithALineEndAreRefused();
};

// Pins the exact text of every header line and of the first and last records for the three-point
// list. The target "out" has no suffix, so ".csd" is appended.
void TestCsdfExport::writesTheExampleFile()
{
    TestWorkDir dir;
    OwnedList<LogParam> list = threePoints();
    FileOperations files;
    const QPair<int, QString> result =
        files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("run.bin"), dir.filePath("out"));
    QCOMPARE(result.first, 0);
    QCOMPARE(result.second, QString());
    const QList<QByteArray> lines = TestWorkDir::read(dir.filePath("out.csd")).split('\n');
    QCOMPARE(lines.size(), 19); // 18 lines and the empty text after the last line feed
    QCOMPARE(lines[0], QByteArray("#H"));
    QCOMPARE(lines[1], QByteArray("SOURCE='ADVANCED ANALYSIS OPTIMIZER' VERSION='PROG_VERSION_STR'"));
    QCOMPARE(lines[2], QByteArray("TITLE='** CSDF File generated from run.bin  **'"));
    // Time and date change from run to run, so only their form is checked: zero-padded time, and a
    // date with no leading zeros in month and day.
    QVERIFY2(QRegularExpression(QStringLiteral("^TIME='\\d\\d:\\d\\d:\\d\\d' DATE='[1-9]\\d?/[1-9]\\d?/\\d{4}' "
                                               "TEMPERATURE='27'$"))
                 .match(QString::fromLatin1(lines[3]))
                 .hasMatch(),
             lines[3].constData());
    QCOMPARE(lines[4], QByteArray("ANALYSIS='Transient Analysis' SERIALNO=''"));
    QCOMPARE(lines[5], QByteArray("COMPLEXVALUES='NO' NODES='2'"));
    QCOMPARE(lines[6], QByteArray("SWEEPVAR='Time' SWEEPMODE='VAR_STEP'"));
    // The first and last keys, in 'e' format with six digits. The keys run 0, 1, 2, so XEND is 2.
    QCOMPARE(lines[7], QByteArray("XBEGIN='0.000000e+00' XEND='2.000000e+00'"));
    QCOMPARE(lines[8], QByteArray("FORMAT='0 VOLTSorAMPS;EFLOAT : NODEorBRANCH;NODE '"));
    QCOMPARE(lines[9], QByteArray("#N"));
    QCOMPARE(lines[10], QByteArray("'\"U1\"' '\"I2\"'"));
    // A record header holds the key in 'e' format with seven digits, then the number of values on
    // the next line.
    QCOMPARE(lines[11], QByteArray("#C 0.0000000e+00 2"));
    // Values are in 'f' format with seven decimals, in the list's order: U1 first, then I2.
    QCOMPARE(lines[12], QByteArray("1.0000000 10.0000000"));
    QCOMPARE(lines[13], QByteArray("#C 1.0000000e+00 2"));
    QCOMPARE(lines[16], QByteArray("3.0000000 30.0000000"));
    QCOMPARE(lines[17], QByteArray("#;"));
}

void TestCsdfExport::readsBackWithAnIndependentParser()
{
    TestWorkDir dir;
    // Keys of a 1024 points/s log hit the halfway rounding of the 'e' format.
    QVector<double> a, b;
    for (int i = 0; i < 500; ++i) {
        // Both series step by powers of two (1/256 and 10/32768), so every sample is an exact
        // double and any difference comes only from how the writer prints it.
        a.append((i - 250) / 256.0);
        b.append(i * 10.0 / 32768);
    }
    // The third argument sets a step of 1000/1024 = 0.9765625, so key i is i × 0.9765625. The
    // Cyrillic name checks how names are encoded.
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("Скорость"), a, 1000.0 / 1024),
                             ParamFactory::make(QStringLiteral("B"), b, 1000.0 / 1024)};
    FileOperations files;
    QCOMPARE(files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("log.bin"), dir.filePath("x")).first, 0);
    const QByteArray bytes = TestWorkDir::read(dir.filePath("x.csd"));
    const CsdfFile f = parseCsdf(bytes);
    QVERIFY2(f.fault.isEmpty(), qPrintable(f.fault));
    QVERIFY(f.endedProperly);
    QCOMPARE(f.keys.value("NODES"), QStringLiteral("2"));
    QCOMPARE(f.keys.value("XBEGIN"), QStringLiteral("0.000000e+00"));
    // XEND is the key of the last of the 500 points: 499 steps of 0.9765625 = 487.3046875, printed
    // with six digits.
    QCOMPARE(f.keys.value("XEND"), QString::number(499 * 1000.0 / 1024, 'e', 6));
    // Names go out in the program's code page.
    QVERIFY(bytes.contains(QByteArray("'\"\xD1\xEA\xEE\xF0\xEE\xF1\xF2\xFC\"' '\"B\"'")));
    QCOMPARE(f.records.size(), 500);
    for (int i = 0; i < 500; ++i) {
        const CsdfFile::Record &r = f.records[i];
        QCOMPARE(r.nodes, 2);
        QCOMPARE(r.values.size(), 2);
        // Comparing text with QString::number in 'e' format with seven digits checks that the
        // writer rounds tied digits the same way QString::number does, instead of comparing
        // numbers that rounding would hide.
        QCOMPARE(QString::number(r.key, 'e', 7), QString::number(list[0]->pointKey(i), 'e', 7));
        // Samples such as -249/256 = -0.97265625 have eight decimals. The file keeps seven, so the
        // parsed value is compared with the sample rounded to seven decimals.
        QCOMPARE(r.values[0], std::round(a[i] * 1e7) / 1e7);
    }
    // Each number exactly as QString::number gives it.
    const QByteArray record = "#C " + QString::number(3 * 1000.0 / 1024, 'e', 7).toLatin1() + " 2\n"
                              + QString::number(a[3], 'f', 7).toLatin1() + ' '
                              + QString::number(b[3], 'f', 7).toLatin1() + '\n';
    QVERIFY(bytes.contains(record));
}

// A single sample with start 2.5: the first and last key are the same point, so XBEGIN and XEND
// are equal.
void TestCsdfExport::onePointGivesEqualEnds()
{
    TestWorkDir dir;
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("P"), {5}, 1.0, 2.5)};
    FileOperations files;
    QCOMPARE(files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("n"), dir.filePath("one")).first, 0);
    const CsdfFile f = parseCsdf(TestWorkDir::read(dir.filePath("one.csd")));
    QVERIFY2(f.fault.isEmpty(), qPrintable(f.fault));
    QCOMPARE(f.records.size(), 1);
    QCOMPARE(f.keys.value("XBEGIN"), QStringLiteral("2.500000e+00"));
    QCOMPARE(f.keys.value("XEND"), QStringLiteral("2.500000e+00"));
    QVERIFY(f.endedProperly);
}

// Parameter A has seven samples with step 10 and start 100, and its range is set to samples 2
// through 6, beginning at 4. The written values follow that range order while the keys keep
// counting from the start.
void TestCsdfExport::keysFollowScanStartAndShortParametersWrap()
{
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("A"), {0, 1, 2, 3, 4, 5, 6}, 10, 100),
                             ParamFactory::make(QStringLiteral("B"), {7, 8})};
    list[0]->setRange(2, 6, 4);
    list[0]->data();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const CsdfWriter::Result result = CsdfWriter::write(buffer, list, QStringLiteral("s"));
    // Five points: samples 2 through 6 of A inclusive. B, with only two samples, does not shorten
    // the export.
    QCOMPARE(result.points, 5);
    const CsdfFile f = parseCsdf(buffer.data());
    QVERIFY2(f.fault.isEmpty(), qPrintable(f.fault));
    // The keys are 100 + 10·i and take no account of the scan beginning at sample 4.
    const double keys[] = {100, 110, 120, 130, 140};
    // The first column starts at sample 4 and wraps back to 2 after reaching 6, the end of the
    // range.
    const double first[] = {4, 5, 6, 2, 3};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(f.records[i].key, keys[i]);
        QCOMPARE(f.records[i].values[0], first[i]);
        // B's column is compared with B's own pointVal at every index, so whatever pointVal
        // returns past its two samples is what the writer must write.
        QCOMPARE(f.records[i].values[1], list[1]->pointVal(i));
    }
}

// Setting a multiplier and iq on one copy must not change a single byte of output. The same fixed
// time is passed to both writes so that the whole outputs can be compared.
void TestCsdfExport::valuesAreRawSamples()
{
    OwnedList<LogParam> plain{ParamFactory::make(QStringLiteral("A"), {1.5, -3})};
    OwnedList<LogParam> scaled{ParamFactory::make(QStringLiteral("A"), {1.5, -3})};
    scaled[0]->multiplier = 2;
    scaled[0]->iqEnabled = true;
    scaled[0]->iq = 1;
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    QBuffer a, b;
    a.open(QIODevice::WriteOnly);
    b.open(QIODevice::WriteOnly);
    CsdfWriter::write(a, plain, QStringLiteral("s"), when);
    CsdfWriter::write(b, scaled, QStringLiteral("s"), when);
    QCOMPARE(b.data(), a.data());
    // The time is zero-padded, while month and day are not: 2 January 2026 is written 1/2/2026.
    QVERIFY(a.data().contains("\nTIME='03:04:05' DATE='1/2/2026' TEMPERATURE='27'\n"));
    // With one parameter, each values line holds just the one value in 'f' format.
    QVERIFY(a.data().contains("\n-3.0000000\n"));
}

// Code 1 means there was nothing to export. Code 2 means a bad path or file name, and the message
// quotes both exactly as given, even when empty.
void TestCsdfExport::batchRefusesBadArguments_data()
{
    QTest::addColumn<bool>("withParameters");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no parameters") << false << "n" << "p" << 1
                                   << QStringLiteral("Ошибка экспорта: Данные для экспорта пусты.");
    QTest::newRow("empty path") << true << "run" << "" << 2
                                << QStringLiteral("Ошибка переданных значений. Путь: , Имя файла: run");
    QTest::newRow("empty name") << true << "" << "out" << 2
                                << QStringLiteral("Ошибка переданных значений. Путь: out, Имя файла: ");
}

void TestCsdfExport::batchRefusesBadArguments()
{
    QFETCH(bool, withParameters);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(int, code);
    QFETCH(QString, message);
    TestWorkDir dir;
    OwnedList<LogParam> list;
    if (withParameters)
        list = threePoints();
    FileOperations files;
    files.batchMode = true;
    const QPair<int, QString> result = files.exportCsdfFile(QStringLiteral(".csd"), list, name, path);
    QCOMPARE(result.first, code);
    QCOMPARE(result.second, message);
    // A refused export creates no file at all in the work directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// A target in a folder that does not exist gives code 2 with some message, and nothing is created
// at the target.
void TestCsdfExport::batchReportsUnwritableTarget()
{
    TestWorkDir dir;
    OwnedList<LogParam> list = threePoints();
    FileOperations files;
    files.batchMode = true;
    const QPair<int, QString> result =
        files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("n"), dir.filePath("missing/out"));
    QCOMPARE(result.first, 2);
    QVERIFY(!result.second.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("missing/out.csd")));
}

namespace {
// A device that takes the first bytes and then refuses, as a full disk does.
class FullDevice : public QIODevice
{
public:
    // Bytes still accepted. The default of 100 runs out inside the header, which is longer than
    // that.
    qint64 room = 100;

protected:
    // The device is only opened for writing, so reads always fail.
    qint64 readData(char *, qint64) override { return -1; }
    // A write larger than the room left is refused whole, with nothing taken. For example, with
    // room 100, a write of 60 succeeds and leaves 40, and a following write of 50 returns -1.
    qint64 writeData(const char *, qint64 size) override
    {
        if (size > room)
            return -1;
        room -= size;
        return size;
    }
};
} // namespace

void TestCsdfExport::failedWriteIsReported()
{
    OwnedList<LogParam> list = threePoints();
    FullDevice device;
    device.open(QIODevice::WriteOnly);
    const CsdfWriter::Result result = CsdfWriter::write(device, list, QStringLiteral("n"));
    QVERIFY(result.writeFailed);
}

// The room before the disk is full: 0 fails at the first byte, 100 fails inside the header, and
// 1536 << 10 = 1,572,864 bytes fails among the records of the roughly 2.3 MB file.
void TestCsdfExport::batchFullDiskGivesTheSystemsReason_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("no room at all") << qint64(0);
    QTest::newRow("full in the header") << qint64(100);
    QTest::newRow("full past the first megabyte") << qint64(1536 << 10);
}

// A disk that fills up part-way through a write: the code says 2 with the system's
// reason (never "Unknown error"), and the old file and its folder stay as they were.
void TestCsdfExport::batchFullDiskGivesTheSystemsReason()
{
    QFETCH(qint64, room);
    TestWorkDir dir;
    QVector<double> samples(40000);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = i * 0.25;
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("U1"), samples),
                             ParamFactory::make(QStringLiteral("I2"), samples)}; // about 2.3 MB of records
    const QString old = dir.write(QStringLiteral("out.csd"), "old contents\n");
    FileOperations files;
    files.batchMode = true;
    // Each output file the export opens is a FullDiskFile with the row's room, so the real disk is
    // never filled.
    files.outputFile = [room](const QString &path) { return std::make_unique<FullDiskFile>(path, room); };
    const QPair<int, QString> result =
        files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("n"), dir.filePath(QStringLiteral("out")));
    QCOMPARE(result.first, 2);
    QCOMPARE(result.second, FullDiskFile::errorText());
    QCOMPARE(TestWorkDir::read(old), QByteArray("old contents\n"));
    // Only out.csd matches *csd*, so no temporary or partly written copy is left next to it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*csd*")}, QDir::Files), QStringList{QStringLiteral("out.csd")});
}

// A small export reaches the disk only when the save file is committed; a failure
// there must not commit a cut-off file in place of the old one.
void TestCsdfExport::batchFailedLastWriteKeepsTheOldFile()
{
    TestWorkDir dir;
    OwnedList<LogParam> list = threePoints();
    const QString old = dir.write(QStringLiteral("out.csd"), "old contents\n");
    FileOperations files;
    files.batchMode = true;
    QPair<int, QString> result;
    {
        // The limit holds only inside these braces. active is false when the limit could not be
        // set, and the test stops there.
        FileSizeLimit limit(200); // the file takes about 500 bytes
        QVERIFY(limit.active);
        result = files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("n"), dir.filePath(QStringLiteral("out")));
    }
    QCOMPARE(result.first, 2);
    // The message is the system's own text for EFBIG, converted from the local 8-bit encoding.
    QCOMPARE(result.second, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(TestWorkDir::read(old), QByteArray("old contents\n"));
}

// With nothing to export, one box titled with the export error is shown and no save dialog is
// opened. seenBoxes records each box as "title|text".
void TestCsdfExport::interactiveEmptyListWarns()
{
    TestWorkDir dir;
    FileOperations files;
    DialogScript script;
    script.messageBox();
    files.exportCsdf(QStringLiteral(".csd"), {}, QStringLiteral("run.bin"));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка экспорта|Данные для экспорта пусты.")});
}

void TestCsdfExport::interactiveCancelledSaveWritesNothing()
{
    TestWorkDir dir;
    OwnedList<LogParam> list = threePoints();
    FileOperations files;
    DialogScript script;
    // An empty path answers the save dialog as if the user cancelled. pending() reaching 0 shows
    // that the dialog really was shown.
    script.fileDialog(QString());
    files.exportCsdf(QStringLiteral(".csd"), list, QStringLiteral("run.bin"));
    QCOMPARE(script.pending(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

namespace {
// Types a name into the save dialog and accepts it past the dialog's own overwrite
// question (which a real user has answered by then).
DialogScript::Answer typeName(const QString &path, QString *proposed)
{
    // The lambda copies the path and the pointer, so the QString that proposed points to must
    // outlive the script. Any widget that is not a QFileDialog gets false and is left alone.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        *proposed = edit->text();
        dialog->selectFile(path);
        edit->setText(path);
        // Calling QDialog::accept directly skips QFileDialog's own accept, so the typed path is
        // taken as is.
        dialog->QDialog::accept();
        return true;
    };
}
} // namespace

// Columns: the name typed, a file already present ("" for none), the answer to the overwrite
// question, whether that question is expected, and the file expected afterwards ("" when nothing
// is written).
void TestCsdfExport::interactiveFinalName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("written");
    QTest::newRow("suffix added") << "x" << "" << true << false << "x.csd";
    QTest::newRow("typed with the suffix") << "typed.csd" << "" << true << false << "typed.csd";
    // The suffix check ignores case: "x.CSD" is kept as it is, not turned into "x.CSD.csd".
    QTest::newRow("typed with the suffix in capitals") << "x.CSD" << "" << true << false << "x.CSD";
    QTest::newRow("existing final name, No") << "x" << "x.csd" << false << true << "";
    QTest::newRow("existing final name, Yes") << "x" << "x.csd" << true << true << "x.csd";
    // Typing "x.csd" means the dialog itself already agreed to replace it, so no second question
    // follows.
    QTest::newRow("confirmed name is not asked again") << "x.csd" << "x.csd" << true << false << "x.csd";
}

// The target is the typed name with ".csd" unless it ends in it already; an
// existing target that the dialog did not confirm is asked about, and No writes nothing.
void TestCsdfExport::interactiveFinalName()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(bool, yes);
    QFETCH(bool, asks);
    QFETCH(QString, written);
    TestWorkDir dir;
    if (!existing.isEmpty())
        dir.write(existing, "old\n");
    OwnedList<LogParam> list = threePoints();
    FileOperations files;
    QString proposed;
    DialogScript script;
    // The script answers the save dialog, then one message box with Yes or No. If no question is
    // asked, that box answer is never used.
    script.add(typeName(dir.filePath(typed), &proposed)).messageBox(yes ? QMessageBox::Yes : QMessageBox::No);
    // For the source "/logs/run.1.bin", the proposed name drops the folder and only the last
    // suffix, giving "run.1".
    files.exportCsdf(QStringLiteral(".csd"), list, QStringLiteral("/logs/run.1.bin"));
    QCOMPARE(proposed, QStringLiteral("run.1"));
    QCOMPARE(script.seenBoxes(),
             asks ? QStringList{QStringLiteral("Сохранение файла|Файл %1 уже существует.\nЗаменить его?")
                                    .arg(dir.filePath(existing))}
                  : QStringList());
    QStringList present;
    if (!written.isEmpty())
        present << written;
    // In the No case the existing file is still there and differs from the written name.
    if (!existing.isEmpty() && existing != written)
        present << existing;
    // Both letter cases are listed so that x.CSD is counted too.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.csd*"), QStringLiteral("*.CSD*")}, QDir::Files), present);
    if (!written.isEmpty())
        QVERIFY(TestWorkDir::read(dir.filePath(written)).contains("generated from /logs/run.1.bin  **"));
    else
        QCOMPARE(TestWorkDir::read(dir.filePath(existing)), QByteArray("old\n"));
}

// "how" chooses the failure. "reason" is the text expected after the colon in the export error
// box.
void TestCsdfExport::interactiveFailedWriteIsReported_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << "missing" << "файл или папка не найдены";
    QTest::newRow("read-only folder") << "read-only" << "папка доступна только для чтения";
    QTest::newRow("disk full at once") << "full 0" << "нет места на диске";
    QTest::newRow("disk full in the records") << "full 300" << "нет места на диске";
    QTest::newRow("file-size limit") << "limit" << "файл превышает допустимый размер";
}

// A target that cannot be written gets the export box naming it and the reason;
// the old file stays byte for byte and no temporary file is left.
void TestCsdfExport::interactiveFailedWriteIsReported()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    TestWorkDir dir;
    OwnedList<LogParam> list = threePoints();
    const QString old = dir.write(QStringLiteral("out.csd"), "old contents\n");
    QString target = old;
    FileOperations files;
    if (how == QLatin1String("missing"))
        target = dir.filePath(QStringLiteral("missing/out.csd"));
    else if (how == QLatin1String("read-only"))
        files.outputFile = [](const QString &path) { return std::make_unique<ReadOnlyFolderFile>(path); };
    else if (how.startsWith(QLatin1String("full"))) {
        // mid(5) skips "full " and leaves the room, e.g. "full 300" gives 300.
        const qint64 room = how.mid(5).toLongLong();
        files.outputFile = [room](const QString &path) { return std::make_unique<FullDiskFile>(path, room); };
    }
    QString proposed;
    DialogScript script;
    script.add(typeName(target, &proposed)).messageBox();
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (how == QLatin1String("limit")) {
            limit = std::make_unique<FileSizeLimit>(200); // the file takes about 500 bytes
            QVERIFY(limit->active);
        }
        files.exportCsdf(QStringLiteral(".csd"), list, QStringLiteral("run.bin"));
    }
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка экспорта|Не удалось сохранить файл %1: %2").arg(target, reason)});
    QCOMPARE(TestWorkDir::read(old), QByteArray("old contents\n"));
    // Hidden files are included so that a temporary file left behind would be found.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.csd")});
}

void TestCsdfExport::interactiveCancelKeepsTheTarget_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("over an old file") << true;
    QTest::newRow("none before") << false;
}

// Cancel in the progress dialog leaves the target as it was (the old file byte for
// byte, or none) and no temporary file, and says that the save was cancelled.
void TestCsdfExport::interactiveCancelKeepsTheTarget()
{
    QFETCH(bool, existing);
    TestWorkDir dir;
    // With 20000 points the export runs long enough for its progress dialog to appear and be
    // cancelled.
    QVector<double> samples(20000);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = i;
    OwnedList<LogParam> list{ParamFactory::make(QStringLiteral("A"), samples)};
    const QByteArray old("#H\nold contents\n#;\n");
    if (existing)
        dir.write("cut.csd", old);
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    // A delay of 0 shows the progress dialog at once so CancelOnShow can press Cancel. The delay
    // is restored before any check, so a failing comparison cannot leave 0 in place for later
    // tests.
    FileOperations::setProgressDelay(0);
    DialogScript script;
    QString proposed;
    script.add(typeName(dir.filePath("cut.csd"), &proposed));
    CancelOnShow cancel;
    files.exportCsdf(QStringLiteral(".csd"), list, QStringLiteral("run.bin"));
    FileOperations::setProgressDelay(2000);
    QCOMPARE(script.pending(), 0);
    QVERIFY(cancel.cancelled);
    // The cancel flag is cleared once the export returns, so the next export starts fresh.
    QVERIFY(!files.cancelRequested);
    if (existing)
        QCOMPARE(TestWorkDir::read(dir.filePath("cut.csd")), old);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("cut*")}, QDir::Files | QDir::Hidden),
             existing ? QStringList{QStringLiteral("cut.csd")} : QStringList());
    // Exactly one status message, saying the save was cancelled and naming the target.
    QCOMPARE(status.size(), 1);
    QCOMPARE(status[0][0].toString(), QStringLiteral("Сохранение отменено: ") + dir.filePath("cut.csd"));
}

void TestCsdfExport::namesWithALineEndAreRefused_data()
{
    QTest::addColumn<QString>("name");  // the second parameter's name
    QTest::addColumn<QString>("shown"); // as the refusal shows it; empty when written
    QTest::addColumn<bool>("batch");
    QTest::newRow("line feed") << QStringLiteral("I\n2") << QStringLiteral("I\u21B52") << false;
    QTest::newRow("carriage return") << QStringLiteral("I\r2") << QStringLiteral("I\u21B52") << false;
    QTest::newRow("line feed, batch") << QStringLiteral("I\n2") << QStringLiteral("I\u21B52") << true;
    // Between its quotes a name keeps its ';' and blanks: written as before.
    QTest::newRow("semicolon and blank, batch") << QStringLiteral("I;2 b") << QString() << true;
}

// The names stand on the one line after "#N": a line end in one would split it and
// leave a file that no CSDF reader takes. The export is refused before anything is
// written, naming the parameter; the old file stays byte for byte.
void TestCsdfExport::namesWithALineEndAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, batch);
    TestWorkDir dir;
    OwnedList<LogParam> list = threePoints();
    // Only the second parameter is renamed, so the refusal must give its position as 2. Both \n
    // and \r are shown as U+21B5 in the message.
    list[1]->name = name;
    const QString old = dir.write(QStringLiteral("out.csd"), "old contents\n");
    const QString reason = QStringLiteral("Не удалось сохранить файл %1: название 2-го параметра \"%2\" содержит "
                                          "перевод строки, а в файле CSDF все названия стоят в одной строке")
                               .arg(old, shown);
    FileOperations files;
    if (batch) {
        files.batchMode = true;
        const QPair<int, QString> result =
            files.exportCsdfFile(QStringLiteral(".csd"), list, QStringLiteral("run"), dir.filePath(QStringLiteral("out")));
        if (shown.isEmpty()) {
            QCOMPARE(result.first, 0);
            const QList<QByteArray> lines = TestWorkDir::read(old).split('\n');
            QCOMPARE(lines.value(10), QByteArray("'\"U1\"' '\"I;2 b\"'"));
            return;
        }
        QCOMPARE(result.first, 2);
        QCOMPARE(result.second, reason);
    } else {
        QString proposed;
        DialogScript script;
        // The dialog picks the existing out.csd. The only box expected afterwards is the refusal,
        // with no overwrite question before it.
        script.add(typeName(old, &proposed)).messageBox().messageBox(QMessageBox::Yes);
        files.exportCsdf(QStringLiteral(".csd"), list, QStringLiteral("run.bin"));
        QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка экспорта|") + reason});
    }
    QCOMPARE(TestWorkDir::read(old), QByteArray("old contents\n"));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.csd")});
}

VORANTIX_TEST_MAIN(TestCsdfExport)
#include "tst_csdfexport.moc"
