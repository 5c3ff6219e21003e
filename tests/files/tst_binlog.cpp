/*
 * Checks BinLogReader, which decodes a binary log of 16-bit words into per-parameter columns, and
 * FileOperations opening a .bin file through the options dialog. The decode cases pin byte order,
 * sign, skipping, filling of a short last row and the no-data error. Other tests cover exact
 * reservation of samples, words that straddle read blocks, unseekable devices, which options reach
 * Settings, configs applied by position, cancelling, failed reads and batch mode. Dialogs are
 * answered by a DialogScript set up before the call that shows them.
 */
#include "data/logparam.h"
#include "data/settings.h"
#include "files/binlogreader.h"
#include "files/fileoperations.h"
#include "files/openbindialog.h"

#include "dialogscript.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <random>

using Columns = QVector<QVector<double>>;
// Registers Columns so it can serve as a column type of the data-driven decode test.
Q_DECLARE_METATYPE(Columns)

namespace {

// What the scripted answer puts into the options dialog; the defaults are two signed TMS words per
// row at no offset, with no config or dictionary.
struct DialogAnswer
{
    int offset = 0;
    int count = 2;
    bool tms = true;
    bool isSigned = true;
    QString config;
    QString dictionary;
};

// Fills the options dialog and presses OK.
DialogScript::Answer answerOpenBin(const DialogAnswer &a)
{
    // Returns false, without touching the widget, for anything but the options dialog; for that
    // one it sets every field by object name and accepts.
    return [a](QWidget *w) {
        auto *dialog = qobject_cast<OpenBinDialog *>(w);
        if (!dialog)
            return false;
        dialog->findChild<QSpinBox *>(QStringLiteral("spinBytesOffset"))->setValue(a.offset);
        dialog->findChild<QSpinBox *>(QStringLiteral("spinCountParams"))->setValue(a.count);
        dialog->findChild<QRadioButton *>(a.tms ? QStringLiteral("tmsRadioButton") : QStringLiteral("intelRadioButton"))
            ->setChecked(true);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkSigned"))->setChecked(a.isSigned);
        dialog->findChild<QLineEdit *>(QStringLiteral("leConfig"))->setText(a.config);
        dialog->findChild<QLineEdit *>(QStringLiteral("leDictionary"))->setText(a.dictionary);
        dialog->accept();
        return true;
    };
}

// Copies each parameter's samples into a QVector so whole results compare with one QCOMPARE.
Columns columnsOf(const QVector<LogParam *> &list)
{
    Columns c;
    for (const LogParam *p : list)
        c.append(QVector<double>(p->samples.begin(), p->samples.end()));
    return c;
}

// A sequential device cannot seek to the bytes to skip.
class Pipe : public QBuffer
{
public:
    // Reporting sequential makes the reader's seek to the offset fail, even though QBuffer itself
    // could seek.
    bool isSequential() const override { return true; }
};

} // namespace

class TestBinLog : public QObject
{
    Q_OBJECT
private slots:
    // New parameters take default colours from a running index. Resetting it gives each test's
    // first parameter the first colour, which the colour checks count on.
    void init() { graphColourIndex = 0; }

    void decode_data();
    void decode();
    void samplesAreReservedExactly();
    void blocksJoinSeamlessly();
    void unseekableDeviceIsRefused();
    void readStoresOptionsAndMakesParameters();
    void configAppliesByPosition_data();
    void configAppliesByPosition();
    void nonPositiveRateKeepsDefaultStep();
    void closedDialogCancels();
    void failedReadKeepsOptionsButNotFile();
    void unopenableFileGivesItsError();
    void batchModeUsesStoredOptionsWithoutDialog();
};

void TestBinLog::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("tms");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<Columns>("expected");
    QTest::addColumn<QString>("error");

    // Worked example: as INTEL (little endian) the words are 4660, 65535 and 32768; as TMS (big
    // endian) they are 13330, 65535 (or -1 signed) and 128. Word k goes to column k % count, row k
    // / count, so two columns make two rows from three words, and the empty last cell is filled
    // with 0.
    const QByteArray example = QByteArray::fromHex("3412FFFF0080");
    QTest::newRow("INTEL unsigned, last row filled") << example << 0 << 2 << false << false
                                                     << Columns{{4660, 32768}, {65535, 0}} << QString();
    QTest::newRow("TMS signed, last row filled") << example << 0 << 2 << true << true
                                                 << Columns{{13330, 128}, {-1, 0}} << QString();
    QTest::newRow("INTEL signed") << example << 0 << 3 << false << true << Columns{{4660}, {-1}, {-32768}}
                                  << QString();
    QTest::newRow("TMS unsigned") << example << 0 << 1 << true << false << Columns{{13330, 65535, 128}}
                                  << QString();
    QTest::newRow("whole rows, no fill") << QByteArray::fromHex("000100020003000400050006") << 0 << 3 << true
                                         << true << Columns{{1, 4}, {2, 5}, {3, 6}} << QString();
    // A trailing byte that cannot make a whole word is dropped.
    QTest::newRow("odd last byte ignored") << QByteArray::fromHex("00010002000300040005000607") << 0 << 3 << true
                                           << true << Columns{{1, 4}, {2, 5}, {3, 6}} << QString();
    // Skipping one byte leaves 34 12, read little endian as 4660.
    QTest::newRow("odd skip") << QByteArray::fromHex("AA3412") << 1 << 1 << false << false << Columns{{4660}}
                              << QString();
    // One word across three columns still makes a row, with the missing values 0.
    QTest::newRow("more values per row than words") << QByteArray::fromHex("0005") << 0 << 3 << true << true
                                                    << Columns{{5}, {0}, {0}} << QString();
    // The no-data error comes whenever the skip leaves fewer bytes than one whole word, including
    // none.
    QTest::newRow("skip equals size") << example << 6 << 2 << true << true << Columns()
                                      << QStringLiteral("Нет данных для чтения");
    QTest::newRow("skip beyond size") << example << 100 << 2 << true << true << Columns()
                                      << QStringLiteral("Нет данных для чтения");
    QTest::newRow("one byte after skip") << example << 5 << 2 << true << true << Columns()
                                         << QStringLiteral("Нет данных для чтения");
    QTest::newRow("empty file") << QByteArray() << 0 << 2 << true << true << Columns()
                                << QStringLiteral("Нет данных для чтения");
}

void TestBinLog::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(int, count);
    QFETCH(bool, tms);
    QFETCH(bool, isSigned);
    QFETCH(Columns, expected);
    QFETCH(QString, error);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinLogReader::Options options;
    options.bytesOffset = offset;
    options.countParams = count;
    options.tms = tms;
    options.isSigned = isSigned;
    const BinLogReader::Result result = BinLogReader::read(buffer, options);
    QCOMPARE(result.error, error);
    Columns got;
    for (const std::vector<double> &c : result.columns)
        got.append(QVector<double>(c.begin(), c.end()));
    QCOMPARE(got, expected);
}

void TestBinLog::samplesAreReservedExactly()
{
    TestWorkDir dir;
    // Thirty words a row: seven full rows plus one word make eight rows. Every column must
    // therefore hold exactly 8 samples, with capacity 8, ending at index 7. The 0x01 bytes make
    // the word 257 for the first parameter, while the second gets the fill 0.
    QByteArray bytes(2 * 30 * 7 + 2, '\x01'); // seven rows and one word of an eighth
    const QString path = dir.write("exact.bin", bytes);
    FileOperations files;
    DialogScript script;
    DialogAnswer answer;
    answer.count = 30;
    script.add(answerOpenBin(answer));
    QVERIFY(files.open(path, 1));
    QCOMPARE(files.params->size(), 30);
    for (const LogParam *p : *files.params) {
        QCOMPARE(p->samples.size(), size_t(8));
        QCOMPARE(p->samples.capacity(), size_t(8));
        QCOMPARE(p->nPoints(), 8);
        QCOMPARE(p->end, 7);
    }
    QCOMPARE(files.params->at(0)->samples.back(), 257.0);
    QCOMPARE(files.params->at(1)->samples.back(), 0.0);
}

void TestBinLog::blocksJoinSeamlessly()
{
    // Past two 4 MB blocks, with a row length that does not divide a block and an
    // odd skip, so rows and words of the file straddle the block boundaries.
    QByteArray bytes(9 * 1024 * 1024 + 3, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    std::mt19937 engine(7);
    for (char &b : bytes)
        b = static_cast<char>(engine());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinLogReader::Options options;
    options.bytesOffset = 3;
    options.countParams = 7;
    options.tms = true;
    options.isSigned = true;
    const BinLogReader::Result result = BinLogReader::read(buffer, options);
    QCOMPARE(result.error, QString());
    // Each word k is rebuilt from the raw bytes after the skip as a big-endian signed 16-bit value
    // and compared with column k % 7, row k / 7; for k = 8 that is column 1, row 1.
    const qint64 words = (bytes.size() - 3) / 2;
    for (qint64 k = 0; k < words; ++k) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + 3 + 2 * k;
        const double expected = static_cast<qint16>(static_cast<quint16>((p[0] << 8) | p[1]));
        const double got = result.columns[size_t(k % 7)][size_t(k / 7)];
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("word %1: %2, expected %3").arg(k).arg(got).arg(expected)));
    }
    // The last row is filled out, so every column has the word count divided by 7, rounded up.
    const size_t rows = size_t((words + 6) / 7);
    for (const std::vector<double> &c : result.columns)
        QCOMPARE(c.size(), rows);
}

void TestBinLog::unseekableDeviceIsRefused()
{
    Pipe pipe;
    pipe.setData(QByteArray("abcd"));
    pipe.open(QIODevice::ReadOnly);
    BinLogReader::Options options;
    options.bytesOffset = 2;
    // Seeking a sequential device makes Qt warn about seek; ignoreMessage swallows that warning
    // and also fails the test if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("seek")));
    QCOMPARE(BinLogReader::read(pipe, options).error, QStringLiteral("Не удалось выполнить отступ"));
}

void TestBinLog::readStoresOptionsAndMakesParameters()
{
    TestWorkDir dir;
    Settings *settings = Settings::instance();
    settings->setValue(Settings::Pwm, 500);
    // Two bytes of skip, then 17 parameters times 3 rows of 2-byte words, so each parameter gets 3
    // samples.
    const QString path = dir.write("log.bin", QByteArray(2 + 17 * 2 * 3, '\0'));
    FileOperations files;
    QSignalSpy status(&files, &FileOperations::newStatus);
    QSignalSpy dictionary(settings, &Settings::dictionaryChanged);
    DialogScript script;
    DialogAnswer answer;
    answer.offset = 2;
    answer.count = 17;
    answer.tms = false;
    answer.isSigned = false;
    answer.dictionary = QStringLiteral("dict.txt");
    script.add(answerOpenBin(answer));
    QVector<LogParam *> *list = files.open(path, 1);
    QVERIFY(list);
    QCOMPARE(list->size(), 17);
    // OK stores the dialog's options: unsigned, INTEL, 17 parameters, offset 2, the empty config
    // and the dictionary, plus the file as last opened.
    QCOMPARE(settings->value(Settings::Signed).toBool(), false);
    QCOMPARE(settings->value(Settings::Processor).toString(), QStringLiteral("INTEL"));
    QCOMPARE(settings->value(Settings::CountParametrs).toInt(), 17);
    QCOMPARE(settings->value(Settings::BytesOffset).toInt(), 2);
    QCOMPARE(settings->value(Settings::LastConfig).toString(), QString());
    QCOMPARE(settings->value(Settings::LastDictionary).toString(), QStringLiteral("dict.txt"));
    QCOMPARE(settings->value(Settings::LastFile).toString(), path);
    // A dictionary given in the dialog emits dictionaryChanged once.
    QCOMPARE(dictionary.size(), 1);
    QCOMPARE(status.last()[0].toString(), QStringLiteral("Файл открыт: ") + path);
    for (int i = 0; i < 17; ++i) {
        const LogParam *p = list->at(i);
        // Colours cycle through the 15 defaults; with the Pwm setting at 500 the test expects a
        // key step of 2.
        QCOMPARE(p->colour, QColor(defaultGraphColours.at(i % 15)));
        QCOMPARE(p->keyStep, 2.0);
        QCOMPARE(p->keyOffset, 0.0);
        QCOMPARE(p->name, QString());
        QCOMPARE(p->nSamples(), 3);
    }
}

void TestBinLog::configAppliesByPosition_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("applied");
    // Config rows apply to parameters in order, as many as both have. Three rows on five
    // parameters set three, five rows on two parameters set two, and a header alone sets none.
    QTest::newRow("fewer rows than values") << "files/data/bin_config_three_rows.csv" << 5 << 3;
    QTest::newRow("more rows than values") << "files/data/bin_config_five_rows.csv" << 2 << 2;
    QTest::newRow("header only") << "files/data/bin_config_header_only.csv" << 2 << 0;
}

void TestBinLog::configAppliesByPosition()
{
    QFETCH(QString, config);
    QFETCH(int, count);
    QFETCH(int, applied);
    TestWorkDir dir;
    // Four bytes per parameter give each one two rows of words.
    const QString path = dir.write("c.bin", QByteArray(4 * count, '\0'));
    FileOperations files;
    DialogScript script;
    DialogAnswer answer;
    answer.count = count;
    answer.config = TestWorkDir::fixture(config);
    script.add(answerOpenBin(answer));
    // Only the header-only config shows a message box, so its answer is queued only then;
    // pending() at 0 proves every queued answer was used.
    if (applied == 0)
        script.messageBox(); // a config without rows is told of
    QVector<LogParam *> *list = files.open(path, 1);
    QVERIFY(list);
    QCOMPARE(list->size(), count);
    QCOMPARE(script.pending(), 0);
    if (config.contains(QLatin1String("three"))) {
        const LogParam *p = list->at(0);
        QCOMPARE(p->name, QStringLiteral("Ток"));
        QCOMPARE(p->colour, QColor("#112233"));
        QVERIFY(p->iqEnabled);
        QCOMPARE(p->iq, 3);
        QCOMPARE(p->multiplier, 0.5);
        QVERIFY(p->altAxis);
        QCOMPARE(p->dataType, QStringLiteral("Hex"));
        QCOMPARE(p->layer, 0);
        QVERIFY(!list->at(1)->enabled);
        QCOMPARE(list->at(1)->dataType, QStringLiteral("Bits"));
    }
    // Parameters past the applied rows keep the defaults: no name, the default colour for their
    // index, multiplier 1 and type Double.
    for (int i = 0; i < count; ++i) {
        const LogParam *p = list->at(i);
        if (i < applied) {
            QVERIFY(!p->name.isEmpty());
        } else {
            QCOMPARE(p->name, QString());
            QCOMPARE(p->colour, QColor(defaultGraphColours.at(i % 15)));
            QCOMPARE(p->multiplier, 1.0);
            QCOMPARE(p->dataType, QStringLiteral("Double"));
        }
    }
}

void TestBinLog::nonPositiveRateKeepsDefaultStep()
{
    TestWorkDir dir;
    // With a rate of 0 the key step stays at 1.
    Settings::instance()->setValue(Settings::Pwm, 0);
    const QString path = dir.write("z.bin", QByteArray(8, '\0'));
    FileOperations files;
    DialogScript script;
    script.add(answerOpenBin(DialogAnswer()));
    QVERIFY(files.open(path, 1));
    QCOMPARE(files.params->at(0)->keyStep, 1.0);
}

void TestBinLog::closedDialogCancels()
{
    TestWorkDir dir;
    const QString path = dir.write("x.bin", QByteArray(8, '\0'));
    FileOperations files;
    DialogScript script;
    // A rejected options dialog makes readBin return the cancel text, leaves params null and
    // writes no settings file.
    script.reject();
    QFile file(path);
    QCOMPARE(files.readBin(file), QStringLiteral("Отмена"));
    QVERIFY(!files.params);
    QVERIFY(!QFile::exists(dir.filePath("settings")));

    // Through the open dispatch: no box, no status, no list. (A box would be
    // answered by the second entry and show up in seenBoxes.)
    QSignalSpy status(&files, &FileOperations::newStatus);
    script.reject().messageBox();
    QCOMPARE(files.open(path, 1), nullptr);
    QCOMPARE(script.seenBoxes(), QStringList());
    QCOMPARE(status.size(), 0);
}

void TestBinLog::failedReadKeepsOptionsButNotFile()
{
    TestWorkDir dir;
    const QString path = dir.write("short.bin", QByteArray(4, '\0'));
    FileOperations files;
    DialogScript script;
    DialogAnswer answer;
    // Offset 3 on a 4-byte file leaves one byte, less than a word, so the read fails with the
    // no-data error.
    answer.offset = 3;
    script.add(answerOpenBin(answer));
    script.messageBox();
    QCOMPARE(files.open(path, 1), nullptr);
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Нет данных для чтения")});
    // The dialog's options are stored even though the read failed, but the file is not recorded as
    // last opened.
    QCOMPARE(Settings::instance()->value(Settings::BytesOffset).toInt(), 3);
    QCOMPARE(Settings::instance()->value(Settings::LastFile).toString(), QString());
    QVERIFY(!files.params);
}

void TestBinLog::unopenableFileGivesItsError()
{
    TestWorkDir dir;
    // Opening the missing path once yields Qt's own error text, which readBin must pass on
    // unchanged.
    QFile probe(dir.filePath("missing.bin"));
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QFile missing(dir.filePath("missing.bin"));
    FileOperations files;
    QCOMPARE(files.readBin(missing), probe.errorString());
    QVERIFY(!files.params);
}

void TestBinLog::batchModeUsesStoredOptionsWithoutDialog()
{
    TestWorkDir dir;
    Settings *settings = Settings::instance();
    // Stored options skip one byte and read two INTEL unsigned columns, so AA is skipped and the
    // rest decodes as in the decode example.
    settings->setValue(Settings::BytesOffset, 1);
    settings->setValue(Settings::CountParametrs, 2);
    settings->setValue(Settings::Processor, QStringLiteral("INTEL"));
    settings->setValue(Settings::Signed, false);
    settings->setValue(Settings::LastConfig, TestWorkDir::fixture("files/data/bin_config_three_rows.csv"));
    settings->setValue(Settings::LastDictionary, QStringLiteral("d.txt"));
    const QByteArray before = TestWorkDir::read(dir.filePath("settings"));
    const QString path = dir.write("b.bin", QByteArray::fromHex("AA3412FFFF0080"));

    FileOperations files;
    files.batchMode = true;
    int dialogs = 0;
    DialogScript script;
    // Counts and rejects any dialog that shows; batch mode must show none, so the count stays 0.
    script.add([&](QWidget *w) {
        ++dialogs;
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        return false;
    });
    QVector<LogParam *> *list = files.open(path, 1);
    QCOMPARE(dialogs, 0);
    QVERIFY(list);
    QCOMPARE(columnsOf(*list), (Columns{{4660, 32768}, {65535, 0}}));
    QCOMPARE(list->at(0)->name, QString()); // no config in batch mode
    QCOMPARE(settings->value(Settings::LastFile).toString(), path);
    // Every other setting as it was: the file only gained the LAST_FILE line.
    QByteArray after = TestWorkDir::read(dir.filePath("settings"));
    const int at = after.indexOf("LAST_FILE=");
    QVERIFY(at >= 0);
    // Cuts the LAST_FILE line together with its newline before comparing with the settings as they
    // were.
    after.remove(at, after.indexOf('\n', at) - at + 1);
    QCOMPARE(after, before);
}

VORANTIX_TEST_MAIN(TestBinLog)
#include "tst_binlog.moc"
