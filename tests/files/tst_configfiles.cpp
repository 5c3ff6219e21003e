// Config, view and dictionary files. The widget-free core
// (files/configfile) is tested directly on fixture files; the FileOperations
// members with their boxes, status, settings and the QSaveFile mend.
#include "data/configentry.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/configfile.h"
#include "files/fileoperations.h"
#include "platform/codepage.h"
#include "platform/texteditor.h"

#include "dialogscript.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

const QString configHeaderText = QStringLiteral("Вкл.;Название;Цвет;iq вкл;iq;Множитель;Альт. ось;Тип данных");
const QString viewHeaderText = QStringLiteral("Вкл;Альт. ось;Номер слоя");

QByteArray fixtureBytes(const QString &name)
{
    return TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("files/data/") + name));
}

QVector<ConfigEntry *> readConfigBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ConfigFile::readConfig(buffer);
}

bool readLayoutBytes(const QByteArray &bytes, QVector<ConfigEntry *> *entries)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ConfigFile::readLayout(buffer, entries);
}

// Owns the parameters of a test.
struct Params
{
    QVector<LogParam *> list;
    ~Params() { qDeleteAll(list); }
    LogParam *add(const QString &name)
    {
        LogParam *p = ParamFactory::make(name, {1, 2, 3});
        list.append(p);
        return p;
    }
};

// Three parameters with every config field set.
void fillSample(Params &params)
{
    LogParam *a = params.add(QStringLiteral("Напряжение U1"));
    a->enabled = true;
    a->colour = QColor(QStringLiteral("#FF0000"));
    a->iqEnabled = false;
    a->iq = 3;
    a->multiplier = 0.5;
    a->altAxis = false;
    a->layer = 0;
    a->dataType = QStringLiteral("Double");
    LogParam *b = params.add(QStringLiteral("Ток I2"));
    b->enabled = false;
    b->colour = QColor(0, 255, 0);
    b->iqEnabled = true;
    b->iq = 0;
    b->multiplier = 1234567.0;
    b->altAxis = true;
    b->layer = 2;
    b->dataType = QStringLiteral("Hex");
    LogParam *c = params.add(QString());
    c->enabled = true;
    c->colour = QColor(0, 0, 255);
    c->iqEnabled = true;
    c->iq = 15;
    c->multiplier = 1.0;
    c->altAxis = false;
    c->layer = 1;
    c->dataType = QStringLiteral("Bits");
}

QString setting(int key)
{
    return Settings::instance()->value(key).toString();
}

// Lowers the process's file-size limit for as long as it lives: a write beyond it
// fails with EFBIG even for root (SIGXFSZ ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    }
    bool active = false;

private:
    rlimit previous{};
    void (*oldHandler)(int) = nullptr;
};

} // namespace

class TestConfigFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // core
    void csvPath_data();
    void csvPath();
    void configLineFormat();
    void configBytesExact();
    void layoutBytesExact();
    void dictionaryBytesSkipEmptyNames();
    void configReadLfAndCrLfAlike();
    void configReadUtf8AndCp1251Alike();
    void configHeaderOnlyGivesNoEntries();
    void configFieldConversions();
    void configShortLinesSkipped();
    void configSemicolonInNameShiftsFields();
    void layoutReadLfAndCrLfAlike();
    void layoutTwoFields();
    void layoutBlankLineRefused_data();
    void layoutBlankLineRefused();
    void readDictionarySorted();
    void writeAtomicallyKeepsOldFileOnFailure();

    // FileOperations members
    void exportConfigReplacesSuffix();
    void exportConfigRoundTrip();
    void exportConfigSemicolonNameRoundTrip();
    void exportAutosaveStoresNothing_data();
    void exportAutosaveStoresNothing();
    void exportWithoutParameters();
    void exportEmptyPathDoesNothing();
    void exportLayoutWritesViewFile();
    void failedWriteKeepsOldConfig();
    void failedWriteToDirectoryOrMissingFolder_data();
    void failedWriteToDirectoryOrMissingFolder();
    void failedWriteInBatchModeShowsNothing();
    void failedAutosaveKeepsOldFile();
    void importConfigStoresAndAnnounces();
    void importConfigHeaderOnly();
    void importConfigMissingAfterSuccess();
    void importConfigEmptyPath();
    void importLayoutStoresAndAnnounces();
    void importLayoutBlankLineRefused();
    void importLayoutMissingFile();
    void importInBatchModeShowsNothing();
    void createDictionary();
    void createDictionaryFailure();
    void editDictionary();

private:
    std::unique_ptr<TestWorkDir> work;
    QStringList editorCalls;
};

void TestConfigFiles::init()
{
    work = std::make_unique<TestWorkDir>();
    editorCalls.clear();
    setTextEditorLauncher([this](const QString &path) {
        editorCalls.append(path);
        return true;
    });
}

void TestConfigFiles::cleanup()
{
    setTextEditorLauncher({});
    work.reset();
}

void TestConfigFiles::csvPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("b.txt") << "/d/b.txt" << "/d/b.csv";
    QTest::newRow("csv stays") << "/d/b.csv" << "/d/b.csv";
    QTest::newRow("last dot") << "/d/a.b.c" << "/d/a.b.csv";
    QTest::newRow("no dot") << "/d/config" << "/d/config.csv";
    QTest::newRow("dot in folder only") << "/d.v2/config" << "/d.v2/config.csv";
    QTest::newRow("relative") << "b.txt" << "b.csv";
    QTest::newRow("autosave") << "/x/autosave.csv" << "/x/autosave.csv";
}

void TestConfigFiles::csvPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ConfigFile::csvPath(path), expected);
}

void TestConfigFiles::configLineFormat()
{
    Params params;
    fillSample(params);
    QCOMPARE(ConfigFile::configLine(*params.list[0]),
             QStringLiteral("true;Напряжение U1;#ff0000;false;3;0.5;false;Double"));
    QCOMPARE(ConfigFile::configLine(*params.list[1]), QStringLiteral("false;Ток I2;#00ff00;true;0;1.23457e+06;true;Hex"));
    QCOMPARE(ConfigFile::configLine(*params.list[2]), QStringLiteral("true;;#0000ff;true;15;1;false;Bits"));
    QCOMPARE(ConfigFile::layoutLine(*params.list[1]), QStringLiteral("false;true;2"));
    QCOMPARE(ConfigFile::configHeader(), configHeaderText);
    QCOMPARE(ConfigFile::layoutHeader(), viewHeaderText);
}

void TestConfigFiles::configBytesExact()
{
    Params params;
    fillSample(params);
    // The fixture holds exactly what the program writes: CP1251, "\n" after every line.
    QCOMPARE(ConfigFile::configBytes(params.list), fixtureBytes(QStringLiteral("config_lf.csv")));
    Params none;
    QCOMPARE(ConfigFile::configBytes(none.list), CodePage::encode(configHeaderText + QLatin1Char('\n')));
}

void TestConfigFiles::layoutBytesExact()
{
    Params params;
    fillSample(params);
    const QByteArray expected =
        CodePage::encode(viewHeaderText + QStringLiteral("\ntrue;false;0\nfalse;true;2\ntrue;false;1\n"));
    QCOMPARE(ConfigFile::layoutBytes(params.list), expected);
}

void TestConfigFiles::dictionaryBytesSkipEmptyNames()
{
    Params params;
    params.add(QStringLiteral("U1"));
    params.add(QString());
    params.add(QStringLiteral("I2"));
    params.add(QStringLiteral("Ток"));
    QCOMPARE(ConfigFile::dictionaryBytes(params.list), QByteArray("U1\r\nI2\r\n") + QStringLiteral("Ток\r\n").toUtf8());
}

namespace {
void compareEntries(const QVector<ConfigEntry *> &a, const QVector<ConfigEntry *> &b)
{
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i]->enabled, b[i]->enabled);
        QCOMPARE(a[i]->name, b[i]->name);
        QCOMPARE(a[i]->colour, b[i]->colour);
        QCOMPARE(a[i]->iqEnabled, b[i]->iqEnabled);
        QCOMPARE(a[i]->iq, b[i]->iq);
        QCOMPARE(a[i]->multiplier, b[i]->multiplier);
        QCOMPARE(a[i]->altAxis, b[i]->altAxis);
        QCOMPARE(a[i]->layer, b[i]->layer);
        QCOMPARE(a[i]->dataType, b[i]->dataType);
    }
}
} // namespace

void TestConfigFiles::configReadLfAndCrLfAlike()
{
    const QVector<ConfigEntry *> lf = readConfigBytes(fixtureBytes(QStringLiteral("config_lf.csv")));
    const QVector<ConfigEntry *> crlf = readConfigBytes(fixtureBytes(QStringLiteral("config_crlf.csv")));
    QCOMPARE(lf.size(), 3);
    compareEntries(lf, crlf);
    QCOMPARE(crlf[0]->name, QStringLiteral("Напряжение U1"));
    QCOMPARE(crlf[0]->colour, QColor(255, 0, 0));
    QVERIFY(!crlf[0]->iqEnabled);
    QCOMPARE(crlf[0]->iq, 3);
    QCOMPARE(crlf[0]->multiplier, 0.5);
    QCOMPARE(crlf[1]->multiplier, 1234570.0);
    QVERIFY(!crlf[1]->enabled);
    QVERIFY(crlf[1]->altAxis);
    QCOMPARE(crlf[1]->dataType, QStringLiteral("Hex"));
    QCOMPARE(crlf[2]->name, QString()); // an empty name stays empty
    QCOMPARE(crlf[2]->dataType, QStringLiteral("Bits")); // no stray "\r"
    QCOMPARE(crlf[2]->layer, 0);                         // layer is not part of the config
    qDeleteAll(lf);
    qDeleteAll(crlf);
}

void TestConfigFiles::configReadUtf8AndCp1251Alike()
{
    const QByteArray cp1251 = fixtureBytes(QStringLiteral("config_lf.csv"));
    const QByteArray utf8 = fixtureBytes(QStringLiteral("config_utf8.csv"));
    QVERIFY(cp1251 != utf8);
    const QVector<ConfigEntry *> a = readConfigBytes(cp1251);
    const QVector<ConfigEntry *> b = readConfigBytes(utf8);
    const QVector<ConfigEntry *> c = readConfigBytes(QByteArray("\xEF\xBB\xBF") + utf8);
    compareEntries(a, b);
    compareEntries(a, c);
    QCOMPARE(b[1]->name, QStringLiteral("Ток I2"));
    qDeleteAll(a);
    qDeleteAll(b);
    qDeleteAll(c);
}

void TestConfigFiles::configHeaderOnlyGivesNoEntries()
{
    QVERIFY(readConfigBytes(fixtureBytes(QStringLiteral("config_header_only.csv"))).isEmpty());
    QVERIFY(readConfigBytes(QByteArray()).isEmpty());
    // The first line is skipped whatever it holds.
    const QVector<ConfigEntry *> e = readConfigBytes("true;X;#000000;true;0;1;false\ntrue;Y;#000000;true;0;1;false\n");
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0]->name, QStringLiteral("Y"));
    qDeleteAll(e);
}

void TestConfigFiles::configFieldConversions()
{
    const QVector<ConfigEntry *> e = readConfigBytes(fixtureBytes(QStringLiteral("config_fields.csv")));
    QCOMPARE(e.size(), 3);
    // Seven fields, TRUE and False: enabled true, iqEnabled false, dataType "Double".
    QVERIFY(e[0]->enabled);
    QVERIFY(!e[0]->iqEnabled);
    QVERIFY(e[0]->altAxis);
    QCOMPARE(e[0]->dataType, QStringLiteral("Double"));
    QCOMPARE(e[0]->colour, QColor(0x12, 0x34, 0x56));
    QCOMPARE(e[0]->multiplier, 2.5);
    // Not trimmed: "true " reads false; numbers that do not convert read 0; fields after the eighth ignored.
    QVERIFY(!e[1]->enabled);
    QVERIFY(!e[1]->iqEnabled);
    QVERIFY(!e[1]->altAxis);
    QCOMPARE(e[1]->iq, 0);
    QCOMPARE(e[1]->multiplier, 0.0);
    QCOMPARE(e[1]->dataType, QStringLiteral("Hex"));
    // An empty eighth field keeps its place; an unreadable colour is invalid.
    QCOMPARE(e[2]->dataType, QString());
    QVERIFY(!e[2]->colour.isValid());
    QCOMPARE(e[2]->iq, 7);
    QCOMPARE(e[2]->multiplier, -0.03);
    qDeleteAll(e);
}

void TestConfigFiles::configShortLinesSkipped()
{
    // A blank line and a line of three fields are skipped; the last blank line too.
    const QVector<ConfigEntry *> e = readConfigBytes(fixtureBytes(QStringLiteral("config_blank_line.csv")));
    QCOMPARE(e.size(), 3);
    QCOMPARE(e[0]->name, QStringLiteral("Напряжение U1"));
    QCOMPARE(e[1]->name, QStringLiteral("Ток I2"));
    QCOMPARE(e[2]->dataType, QStringLiteral("Bits"));
    qDeleteAll(e);
}

void TestConfigFiles::configSemicolonInNameShiftsFields()
{
    const QVector<ConfigEntry *> e = readConfigBytes(fixtureBytes(QStringLiteral("config_semicolon.csv")));
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0]->name, QStringLiteral("U"));
    QVERIFY(!e[0]->colour.isValid()); // "1"
    QVERIFY(!e[0]->iqEnabled);        // "#ff0000"
    QCOMPARE(e[0]->iq, 0);            // "true"
    QCOMPARE(e[0]->multiplier, 0.0);  // "0"
    QVERIFY(!e[0]->altAxis);          // "1"
    QCOMPARE(e[0]->dataType, QStringLiteral("false"));
    qDeleteAll(e);
}

void TestConfigFiles::layoutReadLfAndCrLfAlike()
{
    QVector<ConfigEntry *> lf;
    QVector<ConfigEntry *> crlf;
    QVERIFY(readLayoutBytes(fixtureBytes(QStringLiteral("view_lf.csv")), &lf));
    QVERIFY(readLayoutBytes(fixtureBytes(QStringLiteral("view_crlf.csv")), &crlf));
    QCOMPARE(lf.size(), 3);
    compareEntries(lf, crlf);
    QVERIFY(!crlf[1]->enabled);
    QVERIFY(crlf[1]->altAxis);
    QCOMPARE(crlf[1]->layer, 2);
    QCOMPARE(crlf[2]->layer, 1);
    QCOMPARE(crlf[2]->name, QString());
    QCOMPARE(crlf[2]->dataType, QStringLiteral("Double"));
    qDeleteAll(lf);
    qDeleteAll(crlf);
}

void TestConfigFiles::layoutTwoFields()
{
    QVector<ConfigEntry *> e;
    QVERIFY(readLayoutBytes(fixtureBytes(QStringLiteral("view_two_fields.csv")), &e));
    QCOMPARE(e.size(), 3);
    // "false;1": enabled true, altAxis false, layer 1.
    QVERIFY(e[0]->enabled);
    QVERIFY(!e[0]->altAxis);
    QCOMPARE(e[0]->layer, 1);
    QVERIFY(e[1]->enabled);
    QVERIFY(e[1]->altAxis); // "TRUE"
    QCOMPARE(e[1]->layer, 3);
    QVERIFY(!e[2]->enabled);
    QCOMPARE(e[2]->layer, 4);
    qDeleteAll(e);
}

void TestConfigFiles::layoutBlankLineRefused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("blank line inside") << "view_blank_line.csv";
    QTest::newRow("blank line at the end") << "view_blank_last.csv";
    QTest::newRow("four fields") << "view_four_fields.csv";
}

void TestConfigFiles::layoutBlankLineRefused()
{
    QFETCH(QString, fixture);
    QVector<ConfigEntry *> e;
    e.append(nullptr); // replaced by the empty result
    QVERIFY(!readLayoutBytes(fixtureBytes(fixture), &e));
    QVERIFY(e.isEmpty());
}

void TestConfigFiles::readDictionarySorted()
{
    const QStringList names = ConfigFile::readDictionary(fixtureBytes(QStringLiteral("dict_names.txt")));
    QCOMPARE(names, (QStringList{QStringLiteral("b"), QStringLiteral("U0"), QStringLiteral("u1"),
                                 QStringLiteral("Алфавит"), QStringLiteral("Ток I2")}));
}

void TestConfigFiles::writeAtomicallyKeepsOldFileOnFailure()
{
    const QString target = work->write(QStringLiteral("keep.csv"), "old\n");
    QString error;
    bool openFailed = true;
    {
        FileSizeLimit limit(16);
        QVERIFY(limit.active);
        QVERIFY(!ConfigFile::writeAtomically(target, QByteArray(4096, 'x'), &error, &openFailed));
    }
    QVERIFY(!openFailed);
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestWorkDir::read(target), QByteArray("old\n"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.csv")});
    QVERIFY(ConfigFile::writeAtomically(target, "new\n", &error, &openFailed));
    QCOMPARE(TestWorkDir::read(target), QByteArray("new\n"));
}

void TestConfigFiles::exportConfigReplacesSuffix()
{
    Params params;
    fillSample(params);
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::configChanged);
    const QString path = work->filePath(QStringLiteral("b.txt"));
    const QString written = work->filePath(QStringLiteral("b.csv"));
    ops.exportConfig(path, params.list);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(TestWorkDir::read(written), fixtureBytes(QStringLiteral("config_lf.csv")));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки экспортированы: ") + written);
    QCOMPARE(status.at(0).at(1).toInt(), 5000);
    QCOMPARE(setting(Settings::LastConfig), written);
    QCOMPARE(changed.size(), 1);
}

void TestConfigFiles::exportConfigRoundTrip()
{
    Params params;
    fillSample(params);
    FileOperations ops;
    const QString path = work->filePath(QStringLiteral("Configs/cfg.csv"));
    QDir().mkpath(work->filePath(QStringLiteral("Configs")));
    ops.exportConfig(path, params.list);
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QVector<ConfigEntry *> *entries = ops.importConfig(path);
    QVERIFY(entries);
    QCOMPARE(entries, ops.configEntries);
    QCOMPARE(entries->size(), 3);
    for (int i = 0; i < 3; ++i) {
        const LogParam *p = params.list[i];
        const ConfigEntry *e = entries->at(i);
        QCOMPARE(e->enabled, p->enabled);
        QCOMPARE(e->name, p->name);
        QCOMPARE(e->colour, p->colour);
        QCOMPARE(e->iqEnabled, p->iqEnabled);
        QCOMPARE(e->iq, p->iq);
        QCOMPARE(e->altAxis, p->altAxis);
        QCOMPARE(e->dataType, p->dataType);
    }
    QCOMPARE(entries->at(1)->multiplier, 1234570.0); // six significant digits
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки импортированы: ") + path);
}

void TestConfigFiles::exportConfigSemicolonNameRoundTrip()
{
    Params params;
    LogParam *p = params.add(QStringLiteral("U;1"));
    p->colour = QColor(QStringLiteral("#ff0000"));
    p->iqEnabled = true;
    p->multiplier = 1.0;
    FileOperations ops;
    const QString path = work->filePath(QStringLiteral("semi.csv"));
    ops.exportConfig(path, params.list);
    QCOMPARE(TestWorkDir::read(path), fixtureBytes(QStringLiteral("config_semicolon.csv")));
    QVector<ConfigEntry *> *entries = ops.importConfig(path);
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->at(0)->name, QStringLiteral("U"));
    QCOMPARE(entries->at(0)->dataType, QStringLiteral("false"));
}

void TestConfigFiles::exportAutosaveStoresNothing_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("file name") << "autosave.csv";
    QTest::newRow("folder name") << "autosave_dir/cfg.csv";
}

void TestConfigFiles::exportAutosaveStoresNothing()
{
    QFETCH(QString, relative);
    QDir().mkpath(work->filePath(QStringLiteral("autosave_dir")));
    Params params;
    fillSample(params);
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::configChanged);
    QSignalSpy viewChanged(Settings::instance(), &Settings::viewChanged);
    const QString path = work->filePath(relative);
    ops.exportConfig(path, params.list);
    ops.exportLayout(path, params.list);
    QCOMPARE(TestWorkDir::read(path), ConfigFile::layoutBytes(params.list)); // the view replaced the config
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Автосохранение настроек: ") + path);
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("Автосохранение настроек вида: ") + path);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(viewChanged.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QString());
    QCOMPARE(setting(Settings::LastView), QString());
}

void TestConfigFiles::exportWithoutParameters()
{
    Params none;
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox().messageBox();
    const QString path = work->filePath(QStringLiteral("empty.csv"));
    ops.exportConfig(path, none.list);
    ops.exportLayout(path, none.list);
    QCOMPARE(script.seenBoxes(), (QStringList{QStringLiteral("Ошибка экпортирования|Отсутствуют данные для экспорта"),
                                              QStringLiteral("Ошибка экпортирования|Отсутствуют данные для экспорта")}));
    QVERIFY(!QFile::exists(path));
    // An autosave path shows no warning and writes nothing either.
    DialogScript none2;
    none2.messageBox();
    ops.exportConfig(work->filePath(QStringLiteral("autosave.csv")), none.list);
    QVERIFY(none2.seenBoxes().isEmpty());
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("autosave.csv"))));
    // Batch mode shows no warning.
    ops.batchMode = true;
    ops.exportConfig(path, none.list);
    QVERIFY(none2.seenBoxes().isEmpty());
    QCOMPARE(status.size(), 0);
}

void TestConfigFiles::exportEmptyPathDoesNothing()
{
    Params none;
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    ops.exportConfig(QString(), none.list);
    ops.exportLayout(QString(), none.list);
    ops.createDictionary(QString(), none.list);
    ops.editDictionary(QString());
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(status.size(), 0);
    QVERIFY(editorCalls.isEmpty());
    QCOMPARE(QDir(work->path()).entryList(QDir::Files), QStringList());
}

void TestConfigFiles::exportLayoutWritesViewFile()
{
    Params params;
    fillSample(params);
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::viewChanged);
    const QString path = work->filePath(QStringLiteral("view"));
    ops.exportLayout(path, params.list);
    const QString written = path + QStringLiteral(".csv");
    QCOMPARE(TestWorkDir::read(written), fixtureBytes(QStringLiteral("view_lf.csv")).replace("true;true;1", "true;false;1"));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки вида экспортированы: ") + written);
    QCOMPARE(setting(Settings::LastView), written);
    QCOMPARE(changed.size(), 1);
    QVector<ConfigEntry *> *entries = ops.importLayout(written);
    QCOMPARE(entries->size(), 3);
    QCOMPARE(entries->at(1)->layer, 2);
}

void TestConfigFiles::failedWriteKeepsOldConfig()
{
    Params params;
    fillSample(params);
    FileOperations ops;
    const QString path = work->filePath(QStringLiteral("cfg.csv"));
    ops.exportConfig(path, params.list);
    Settings::instance()->setValue(Settings::LastConfig, QStringLiteral("before"));
    const QByteArray old = TestWorkDir::read(path);
    QVERIFY(!old.isEmpty());

    for (int i = 0; i < 20; ++i)
        params.add(QStringLiteral("Параметр %1 с длинным названием").arg(i));
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::configChanged);
    DialogScript script;
    script.messageBox();
    {
        // Root writes into any folder, so the write is made to fail by the file-size
        // limit: the new text is far larger than the limit.
        FileSizeLimit limit(64);
        QVERIFY(limit.active);
        ops.exportConfig(path, params.list);
    }
    QCOMPARE(TestWorkDir::read(path), old);
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    QVERIFY(script.seenBoxes().first().size() > QStringLiteral("Ошибка открытия файла|").size());
    QCOMPARE(status.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QStringLiteral("before"));
    QCOMPARE(QDir(work->path()).entryList({QStringLiteral("cfg*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("cfg.csv")});
}

void TestConfigFiles::failedWriteToDirectoryOrMissingFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("layout");
    QTest::newRow("config onto a folder") << "folder.csv" << false;
    QTest::newRow("view onto a folder") << "folder.csv" << true;
    QTest::newRow("config, folder missing") << "missing/cfg.csv" << false;
    QTest::newRow("view, folder missing") << "missing/view.csv" << true;
}

void TestConfigFiles::failedWriteToDirectoryOrMissingFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, layout);
    QDir().mkpath(work->filePath(QStringLiteral("folder.csv")));
    work->write(QStringLiteral("folder.csv/inside.txt"), "kept");
    Params params;
    fillSample(params);
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    const QString path = work->filePath(relative);
    if (layout)
        ops.exportLayout(path, params.list);
    else
        ops.exportConfig(path, params.list);
    QCOMPARE(script.seenBoxes().size(), 1);
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    QVERIFY(script.seenBoxes().first().size() > QStringLiteral("Ошибка открытия файла|").size());
    QCOMPARE(status.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QString());
    QCOMPARE(setting(Settings::LastView), QString());
    QVERIFY(QFileInfo(work->filePath(QStringLiteral("folder.csv"))).isDir());
    QCOMPARE(TestWorkDir::read(work->filePath(QStringLiteral("folder.csv/inside.txt"))), QByteArray("kept"));
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("missing"))));
}

void TestConfigFiles::failedWriteInBatchModeShowsNothing()
{
    QDir().mkpath(work->filePath(QStringLiteral("folder.csv")));
    Params params;
    fillSample(params);
    FileOperations ops;
    ops.batchMode = true;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    ops.exportConfig(work->filePath(QStringLiteral("folder.csv")), params.list);
    ops.exportLayout(work->filePath(QStringLiteral("folder.csv")), params.list);
    ops.createDictionary(work->filePath(QStringLiteral("missing/d.txt")), params.list);
    QTest::qWait(100);
    QVERIFY(script.seenBoxes().isEmpty());
    QCOMPARE(status.size(), 0);
}

void TestConfigFiles::failedAutosaveKeepsOldFile()
{
    Params params;
    fillSample(params);
    FileOperations ops;
    const QString path = work->filePath(QStringLiteral("autosave.csv"));
    ops.exportConfig(path, params.list);
    const QByteArray old = TestWorkDir::read(path);
    for (int i = 0; i < 20; ++i)
        params.add(QStringLiteral("P%1 ещё один параметр").arg(i));
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    {
        FileSizeLimit limit(64);
        QVERIFY(limit.active);
        ops.exportConfig(path, params.list);
    }
    QCOMPARE(TestWorkDir::read(path), old);
    QCOMPARE(script.seenBoxes().size(), 1);
    QCOMPARE(status.size(), 0);
}

void TestConfigFiles::importConfigStoresAndAnnounces()
{
    const QString path = work->write(QStringLiteral("in.csv"), fixtureBytes(QStringLiteral("config_crlf.csv")));
    FileOperations ops;
    QVERIFY(!ops.configEntries);
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::configChanged);
    QVector<ConfigEntry *> *entries = ops.importConfig(path);
    QVERIFY(entries);
    QCOMPARE(entries, ops.configEntries);
    QCOMPARE(entries->size(), 3);
    QCOMPARE(entries->at(0)->name, QStringLiteral("Напряжение U1"));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки импортированы: ") + path);
    QCOMPARE(status.at(0).at(1).toInt(), 5000);
    QCOMPARE(setting(Settings::LastConfig), path);
    QCOMPARE(changed.size(), 1);
    // A second import replaces the entries.
    const QString other = work->write(QStringLiteral("other.csv"), fixtureBytes(QStringLiteral("config_fields.csv")));
    entries = ops.importConfig(other);
    QCOMPARE(entries->size(), 3);
    QCOMPARE(entries->at(0)->name, QStringLiteral("A"));
}

void TestConfigFiles::importConfigHeaderOnly()
{
    const QString path = work->write(QStringLiteral("h.csv"), fixtureBytes(QStringLiteral("config_header_only.csv")));
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::configChanged);
    QVector<ConfigEntry *> *entries = ops.importConfig(path);
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
    QCOMPARE(status.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QString());
}

void TestConfigFiles::importConfigMissingAfterSuccess()
{
    const QString path = work->write(QStringLiteral("in.csv"), fixtureBytes(QStringLiteral("config_lf.csv")));
    FileOperations ops;
    QCOMPARE(ops.importConfig(path)->size(), 3);
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    QVector<ConfigEntry *> *entries = ops.importConfig(work->filePath(QStringLiteral("nope.csv")));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Config с таким именем не найден")});
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
    QCOMPARE(status.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), path);
}

void TestConfigFiles::importConfigEmptyPath()
{
    FileOperations ops;
    QCOMPARE(ops.importConfig(QString()), static_cast<QVector<ConfigEntry *> *>(nullptr));
    QCOMPARE(ops.importLayout(QString()), static_cast<QVector<ConfigEntry *> *>(nullptr));
    const QString path = work->write(QStringLiteral("in.csv"), fixtureBytes(QStringLiteral("config_lf.csv")));
    QCOMPARE(ops.importConfig(path)->size(), 3);
    QVector<ConfigEntry *> *cleared = ops.importConfig(QString());
    QVERIFY(cleared);
    QVERIFY(cleared->isEmpty());
}

void TestConfigFiles::importLayoutStoresAndAnnounces()
{
    const QString path = work->write(QStringLiteral("v.csv"), fixtureBytes(QStringLiteral("view_crlf.csv")));
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::viewChanged);
    QVector<ConfigEntry *> *entries = ops.importLayout(path);
    QCOMPARE(entries, ops.layoutEntries);
    QCOMPARE(entries->size(), 3);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки вида импортированы: ") + path);
    QCOMPARE(setting(Settings::LastView), path);
    QCOMPARE(changed.size(), 1);
}

void TestConfigFiles::importLayoutBlankLineRefused()
{
    const QString good = work->write(QStringLiteral("v.csv"), fixtureBytes(QStringLiteral("view_lf.csv")));
    const QString bad = work->write(QStringLiteral("bad.csv"), fixtureBytes(QStringLiteral("view_blank_line.csv")));
    FileOperations ops;
    QCOMPARE(ops.importLayout(good)->size(), 3);
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::viewChanged);
    DialogScript script;
    script.messageBox();
    QVector<ConfigEntry *> *entries = ops.importLayout(bad);
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Неверный формат данных")});
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
    QCOMPARE(status.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(setting(Settings::LastView), good);
}

void TestConfigFiles::importLayoutMissingFile()
{
    FileOperations ops;
    DialogScript script;
    script.messageBox();
    QVector<ConfigEntry *> *entries = ops.importLayout(work->filePath(QStringLiteral("nope.csv")));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Файл с таким именем не найден")});
    QVERIFY(!entries); // before the first import the list is absent
}

void TestConfigFiles::importInBatchModeShowsNothing()
{
    const QString bad = work->write(QStringLiteral("bad.csv"), fixtureBytes(QStringLiteral("view_blank_line.csv")));
    FileOperations ops;
    ops.batchMode = true;
    DialogScript script;
    script.messageBox();
    ops.importConfig(work->filePath(QStringLiteral("nope.csv")));
    ops.importLayout(work->filePath(QStringLiteral("nope.csv")));
    QVector<ConfigEntry *> *entries = ops.importLayout(bad);
    ops.editDictionary(QStringLiteral("names.TXT"));
    QTest::qWait(100);
    QVERIFY(script.seenBoxes().isEmpty());
    QVERIFY(entries && entries->isEmpty());
    QVERIFY(editorCalls.isEmpty());
}

void TestConfigFiles::createDictionary()
{
    Params params;
    params.add(QStringLiteral("U1"));
    params.add(QString());
    params.add(QStringLiteral("I2"));
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), &Settings::dictionaryChanged);
    const QString path = work->write(QStringLiteral("Dictionaries/d.txt"), "old contents\n");
    ops.createDictionary(path, params.list);
    QCOMPARE(TestWorkDir::read(path), QByteArray("U1\r\nI2\r\n"));
    QCOMPARE(editorCalls, QStringList{path});
    QCOMPARE(status.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(setting(Settings::LastDictionary), QString());
}

void TestConfigFiles::createDictionaryFailure()
{
    Params params;
    params.add(QStringLiteral("U1"));
    FileOperations ops;
    DialogScript script;
    script.messageBox().messageBox();
    ops.createDictionary(work->filePath(QStringLiteral("missing/d.txt")), params.list);
    QDir().mkpath(work->filePath(QStringLiteral("dir.txt")));
    ops.createDictionary(work->filePath(QStringLiteral("dir.txt")), params.list);
    QCOMPARE(script.seenBoxes(), (QStringList{QStringLiteral("Ошибка открытия файла|Файл не открылся"),
                                              QStringLiteral("Ошибка открытия файла|Файл не открылся")}));
    QVERIFY(editorCalls.isEmpty());

    // A failed write keeps the old dictionary.
    const QString path = work->write(QStringLiteral("keep.txt"), "old\r\n");
    for (int i = 0; i < 50; ++i)
        params.add(QStringLiteral("Имя %1").arg(i));
    DialogScript script2;
    script2.messageBox();
    {
        FileSizeLimit limit(32);
        QVERIFY(limit.active);
        ops.createDictionary(path, params.list);
    }
    QCOMPARE(TestWorkDir::read(path), QByteArray("old\r\n"));
    QCOMPARE(script2.seenBoxes().size(), 1);
    QVERIFY(script2.seenBoxes().first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    QVERIFY(editorCalls.isEmpty());
}

void TestConfigFiles::editDictionary()
{
    FileOperations ops;
    DialogScript script;
    script.messageBox();
    ops.editDictionary(QStringLiteral("/d/names.TXT"));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не правильный формат файла")});
    QVERIFY(editorCalls.isEmpty());
    ops.editDictionary(QStringLiteral("/d/names.txt"));
    ops.editDictionary(QStringLiteral("/d.txt/names")); // ".txt" anywhere in the path
    QCOMPARE(editorCalls, (QStringList{QStringLiteral("/d/names.txt"), QStringLiteral("/d.txt/names")}));
}

VORANTIX_TEST_MAIN(TestConfigFiles)

#include "tst_configfiles.moc"
