// The FileOperations members for config, view and dictionary files: their boxes,
// status, settings, and old files kept when a write fails.
#include "configtesthelpers.h"

#include "failingfile.h"
#include "fulldiskfile.h"
#include "readonlyfolderfile.h"

// Each test runs FileOperations against a fresh work folder. DialogScript queues answers for
// message boxes and records each box shown as its title and text joined by '|'. QSignalSpy counts
// newStatus and the Settings change signals.
class TestConfigFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void exportConfigReplacesSuffix();
    void exportConfigRoundTrip();
    void exportRefusesNameItCannotHold_data();
    void exportRefusesNameItCannotHold();
    void exportRefusesNameFromLogHeader();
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
    void exportFinalName_data();
    void exportFinalName();
    void importConfigStoresAndAnnounces();
    void importWithoutRowsIsReported_data();
    void importWithoutRowsIsReported();
    void importConfigMissingAfterSuccess();
    void importConfigEmptyPath();
    void importLayoutStoresAndAnnounces();
    void importLayoutBlankLineRefused();
    void importLayoutMissingFile();
    void importInBatchModeShowsNothing();
    void importReadErrorImportsNothing_data();
    void importReadErrorImportsNothing();
    void createDictionary();
    void createDictionaryFailure();
    void editDictionary();

private:
    std::unique_ptr<TestWorkDir> work;
    // Holds the paths handed to the text editor launcher, in order. The dictionary tests compare
    // it with the paths they expect to see opened.
    QStringList editorCalls;
};

void TestConfigFiles::init()
{
    work = std::make_unique<TestWorkDir>();
    editorCalls.clear();
    // The launcher only records the path and reports success, so createDictionary and
    // editDictionary can be checked through editorCalls.
    setTextEditorLauncher([this](const QString &path) {
        editorCalls.append(path);
        return true;
    });
}

void TestConfigFiles::cleanup()
{
    // The launcher is cleared first because its lambda captures this test object, which must not
    // outlive the test in it.
    setTextEditorLauncher({});
    work.reset();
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
    // exportConfig is given "b.txt" but writes b.csv beside it and never creates b.txt. Its bytes
    // match config_lf.csv, the fixture the core tests read.
    ops.exportConfig(path, params.list);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(TestWorkDir::read(written), fixtureBytes(QStringLiteral("config_lf.csv")));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки экспортированы: ") + written);
    // Besides its text, the status carries a second argument, 5000.
    QCOMPARE(status.at(0).at(1).toInt(), 5000);
    // LastConfig stores the written .csv path, not the typed one, and configChanged fires once.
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
    // The spy is created after the export, so it sees only the import's status.
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QVector<ConfigEntry *> *entries = ops.importConfig(path);
    QVERIFY(entries);
    // importConfig returns the very list that ops keeps in configEntries.
    QCOMPARE(entries, ops.configEntries);
    QCOMPARE(entries->size(), 3);
    // The loop leaves out the multiplier, which does not come back exactly.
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

void TestConfigFiles::exportRefusesNameItCannotHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("file");
    // "shown" is the name as the box prints it. Each line end, with "\r\n" counted as one, becomes
    // the U+21B5 sign, while a ';' stays as it is. The last row puts a bare "\r" into an autosave
    // path, which is refused like any other path.
    QTest::newRow("semicolon") << QStringLiteral("Ren;amed") << QStringLiteral("Ren;amed") << QStringLiteral("cfg.csv");
    QTest::newRow("line feed") << QStringLiteral("U\n1") << QStringLiteral("U\u21B51") << QStringLiteral("cfg.csv");
    QTest::newRow("CR LF") << QStringLiteral("U\r\n1") << QStringLiteral("U\u21B51") << QStringLiteral("cfg.csv");
    QTest::newRow("carriage return, autosave")
        << QStringLiteral("U\r1") << QStringLiteral("U\u21B51") << QStringLiteral("autosave.csv");
}

// A ';' or a line end in a name would split it into other fields or rows on import
// (a config of "Ren", black, multiplier 0): the export is refused with a box that
// names the parameter, and the old file stays as it was.
void TestConfigFiles::exportRefusesNameItCannotHold()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, file);
    Params params;
    fillSample(params);
    FileOperations ops;
    const QString path = work->filePath(file);
    // A first, valid export leaves a file whose bytes must survive the refused one. LastConfig is
    // set to "before" so that storing a new path would show.
    ops.exportConfig(path, params.list);
    const QByteArray old = TestWorkDir::read(path);
    QVERIFY(!old.isEmpty());
    Settings::instance()->setValue(Settings::LastConfig, QStringLiteral("before"));

    // Index 1 is the second parameter, which the box calls row 2 of the table.
    params.list.at(1)->name = name;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    ops.exportConfig(path, params.list);
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка открытия файла|Не удалось сохранить файл %1: название параметра "
                                        "\"%2\" (строка 2 таблицы) содержит \";\" или перевод строки, а в файле "
                                        "настроек они разделяют поля и строки")
                             .arg(path, shown)});
    QCOMPARE(TestWorkDir::read(path), old);
    QCOMPARE(status.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QStringLiteral("before"));
    // Only the file itself matches its base name followed by '*', so no temporary file was left
    // beside it.
    QCOMPARE(QDir(work->path()).entryList({QFileInfo(file).completeBaseName() + QLatin1Char('*')},
                                          QDir::Files | QDir::Hidden),
             QStringList{file});

    // The view holds no names: it is written as before.
    ops.exportLayout(work->filePath(QStringLiteral("view.csv")), params.list);
    QVERIFY(QFile::exists(work->filePath(QStringLiteral("view.csv"))));
}

// A tab-separated log may name a column with a ';': it reads and draws, but its
// config cannot be written.
void TestConfigFiles::exportRefusesNameFromLogHeader()
{
    // The log has three tab-separated columns, and readText turns them into two parameters, the
    // second named "Ren;amed". An empty string from readText marks success. Batch mode is on
    // during the read and off for the export, so the refusal box is shown.
    const QString log = work->write(QStringLiteral("tabs.csv"), "Time\tRen;amed\tB\n0\t1\t2\n1\t2\t3\n");
    FileOperations ops;
    ops.batchMode = true;
    QFile file(log);
    QCOMPARE(ops.readText(file, QStringLiteral("auto")), QString());
    QVERIFY(ops.params);
    QCOMPARE(ops.params->size(), 2);
    QCOMPARE(ops.params->at(0)->name, QStringLiteral("Ren;amed"));
    ops.batchMode = false;
    DialogScript script;
    script.messageBox();
    const QString path = work->filePath(QStringLiteral("header.csv"));
    ops.exportConfig(path, *ops.params);
    QCOMPARE(script.seenBoxes().size(), 1);
    // The parameter is first in the list, so the box names row 1.
    QVERIFY2(script.seenBoxes().first().contains(QStringLiteral("\"Ren;amed\" (строка 1 таблицы)")),
             qPrintable(script.seenBoxes().first()));
    QVERIFY(!QFile::exists(path));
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
    // The folder is made for both rows. In the second row "autosave" appears only in the folder
    // name, and the path is still handled as an autosave.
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
    // Both exports wrote to the same path, the view over the config, with no suffix change and no
    // question about replacing.
    QCOMPARE(TestWorkDir::read(path), ConfigFile::layoutBytes(params.list)); // the view replaced the config
    QCOMPARE(status.size(), 2);
    // Autosave has its own status texts. Neither LastConfig nor LastView is stored, and no change
    // signal is sent.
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
    // Two boxes are queued, one per export, and both carry the same title and text.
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
    // With an empty path, none of the four calls shows a box, sends a status, starts the editor or
    // creates a file. This holds even with no parameters, which with a real path would bring the
    // no-data box, so the empty path is handled first.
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
    // A path without a dot gets ".csv" added, as csvPath does.
    const QString path = work->filePath(QStringLiteral("view"));
    ops.exportLayout(path, params.list);
    const QString written = path + QStringLiteral(".csv");
    // The sample's third entry writes "true;false;1" where view_lf.csv holds "true;true;1", so the
    // fixture is patched in that one row before comparing.
    QCOMPARE(TestWorkDir::read(written), fixtureBytes(QStringLiteral("view_lf.csv")).replace("true;true;1", "true;false;1"));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Настройки вида экспортированы: ") + written);
    QCOMPARE(setting(Settings::LastView), written);
    QCOMPARE(changed.size(), 1);
    // The written view reads back with layer 2 for the second entry.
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

    // Twenty long names make the new config far larger than the 64-byte limit set below, while the
    // old file is already on disk.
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
    // Only the box title is fixed. The check that the text is longer than the title alone requires
    // some reason to follow it.
    QVERIFY(script.seenBoxes().first().startsWith(QStringLiteral("Ошибка открытия файла|")));
    QVERIFY(script.seenBoxes().first().size() > QStringLiteral("Ошибка открытия файла|").size());
    QCOMPARE(status.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QStringLiteral("before"));
    // No temporary file starting with "cfg" is left beside the config.
    QCOMPARE(QDir(work->path()).entryList({QStringLiteral("cfg*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("cfg.csv")});
}

void TestConfigFiles::failedWriteToDirectoryOrMissingFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // These are the reasons the box must end with: one for a path that is a folder, one for a path
    // whose folder is missing. The read-only and disk-full rows carry their own.
    const QString folder = QStringLiteral("по этому пути находится папка");
    const QString missing = QStringLiteral("файл или папка не найдены");
    QTest::newRow("config onto a folder") << "folder.csv" << false << "" << folder;
    QTest::newRow("view onto a folder") << "folder.csv" << true << "" << folder;
    QTest::newRow("config, folder missing") << "missing/cfg.csv" << false << "" << missing;
    QTest::newRow("view, folder missing") << "missing/view.csv" << true << "" << missing;
    QTest::newRow("config, read-only folder") << "old.csv" << false << "read-only"
                                              << "папка доступна только для чтения";
    QTest::newRow("view, disk full") << "old.csv" << true << "full" << "нет места на диске";
}

void TestConfigFiles::failedWriteToDirectoryOrMissingFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, layout);
    QFETCH(QString, how);
    QFETCH(QString, reason);
    // folder.csv is a directory holding a file, so an export that replaced or emptied it would be
    // noticed. old.csv is the target of the last two rows.
    QDir().mkpath(work->filePath(QStringLiteral("folder.csv")));
    work->write(QStringLiteral("folder.csv/inside.txt"), "kept");
    const QString old = work->write(QStringLiteral("old.csv"), "old\n");
    Params params;
    fillSample(params);
    FileOperations ops;
    if (how == QLatin1String("read-only"))
        ops.outputFile = [](const QString &path) { return std::make_unique<ReadOnlyFolderFile>(path); };
    else if (how == QLatin1String("full"))
        ops.outputFile = [](const QString &path) { return std::make_unique<FullDiskFile>(path, 10); };
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    const QString path = work->filePath(relative);
    if (layout)
        ops.exportLayout(path, params.list);
    else
        ops.exportConfig(path, params.list);
    // Every row gives exactly one box with the path and the reason. Nothing else changes: no
    // status, no setting, the folder and its file intact, the missing folder not created, and
    // old.csv unchanged with nothing beside it.
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка открытия файла|Не удалось сохранить файл %1: %2").arg(path, reason)});
    QCOMPARE(status.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), QString());
    QCOMPARE(setting(Settings::LastView), QString());
    QVERIFY(QFileInfo(work->filePath(QStringLiteral("folder.csv"))).isDir());
    QCOMPARE(TestWorkDir::read(work->filePath(QStringLiteral("folder.csv/inside.txt"))), QByteArray("kept"));
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("missing"))));
    QCOMPARE(TestWorkDir::read(old), QByteArray("old\n"));
    QCOMPARE(QDir(work->path()).entryList({QStringLiteral("old*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("old.csv")});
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
    // Exporting onto a folder and writing a dictionary into a missing folder would each show a box
    // outside batch mode.
    ops.exportConfig(work->filePath(QStringLiteral("folder.csv")), params.list);
    ops.exportLayout(work->filePath(QStringLiteral("folder.csv")), params.list);
    ops.createDictionary(work->filePath(QStringLiteral("missing/d.txt")), params.list);
    // qWait runs the event loop for 100 ms, so a box shown later from the loop is still counted
    // before the check.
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
    // A first autosave succeeds and leaves the bytes that must survive the failed one.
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
    // Unlike an autosave with no parameters, a failed autosave write shows its box, and the old
    // file stays.
    QCOMPARE(script.seenBoxes().size(), 1);
    QCOMPARE(status.size(), 0);
}

void TestConfigFiles::exportFinalName_data()
{
    QTest::addColumn<bool>("layout");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("written");
    // cfgx.csv already exists. "cfgx" and "cfgx.txt" both become cfgx.csv, a name the dialog never
    // confirmed, so replacing it is asked about. A typed "cfgx.csv" was confirmed and is written
    // without a question. "new.CSV" keeps its capital suffix and does not exist, so nothing is
    // asked.
    QTest::newRow("config, suffix added, No") << false << "cfgx" << false << true << "cfgx.csv";
    QTest::newRow("config, suffix added, Yes") << false << "cfgx" << true << true << "cfgx.csv";
    QTest::newRow("view, suffix replaced, No") << true << "cfgx.txt" << false << true << "cfgx.csv";
    QTest::newRow("config, confirmed name") << false << "cfgx.csv" << true << false << "cfgx.csv";
    QTest::newRow("config, suffix in capitals kept") << false << "new.CSV" << true << false << "new.CSV";
}

// The file dialog confirmed the typed name; when the written name differs and
// exists, replacing it is asked about, and No writes nothing.
void TestConfigFiles::exportFinalName()
{
    QFETCH(bool, layout);
    QFETCH(QString, typed);
    QFETCH(bool, yes);
    QFETCH(bool, asks);
    QFETCH(QString, written);
    const QString existing = work->write(QStringLiteral("cfgx.csv"), "old\n");
    Params params;
    fillSample(params);
    FileOperations ops;
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    // The single queued box is answered Yes or No according to the row; the rows without a
    // question leave it unused.
    script.messageBox(yes ? QMessageBox::Yes : QMessageBox::No);
    if (layout)
        ops.exportLayout(work->filePath(typed), params.list);
    else
        ops.exportConfig(work->filePath(typed), params.list);
    QCOMPARE(script.seenBoxes(),
             asks ? QStringList{QStringLiteral("Сохранение файла|Файл %1 уже существует.\nЗаменить его?").arg(existing)}
                  : QStringList());
    const QString target = work->filePath(written);
    // Only a Yes, or a case with no question, writes the file and sends one status; No sends none.
    QCOMPARE(status.size(), yes ? 1 : 0);
    // After No the target still holds "old\n"; after Yes it holds the new config.
    QCOMPARE(TestWorkDir::read(target) == "old\n", !yes);
    if (target != existing)
        QCOMPARE(TestWorkDir::read(existing), QByteArray("old\n"));
    // For the "new.CSV" row, no lower-case new.csv may appear, so the suffix was neither replaced
    // nor added.
    QVERIFY(!QFile::exists(work->filePath(QStringLiteral("new.csv"))) || written != QLatin1String("new.CSV"));
}

void TestConfigFiles::importConfigStoresAndAnnounces()
{
    const QString path = work->write(QStringLiteral("in.csv"), fixtureBytes(QStringLiteral("config_crlf.csv")));
    FileOperations ops;
    // configEntries stays null until the first import.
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
    // A size of 3 rather than 6 and the first name "A" show that the old entries were not kept
    // alongside the new ones.
    entries = ops.importConfig(other);
    QCOMPARE(entries->size(), 3);
    QCOMPARE(entries->at(0)->name, QStringLiteral("A"));
}

void TestConfigFiles::importWithoutRowsIsReported_data()
{
    QTest::addColumn<bool>("view");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray config = fixtureBytes(QStringLiteral("config_lf.csv"));
    const QByteArray view = fixtureBytes(QStringLiteral("view_lf.csv"));
    // A binary start followed by a line of two ';' and a control byte; neither reader finds a row
    // in it.
    const QByteArray garbage = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200ff10") + "\n;;\x01\n";
    const QString noConfigRows = QStringLiteral("в файле нет ни одной строки настроек");
    // An empty file gets its own reason for both kinds of file.
    QTest::newRow("config, empty") << false << QByteArray() << "файл пуст";
    QTest::newRow("config, header only") << false << fixtureBytes(QStringLiteral("config_header_only.csv"))
                                         << noConfigRows;
    // This keeps the header's "\n" and 11 bytes of the first row, too few fields for a config row,
    // so the config reader skips the line and finds none. The view reader refuses such a line
    // instead, hence the format reason in the view rows.
    QTest::newRow("config, cut in the first row") << false << config.left(config.indexOf('\n') + 12) << noConfigRows;
    // Twenty bytes end inside the header, so there is not even a row to skip.
    QTest::newRow("config, cut in the header") << false << config.left(20) << noConfigRows;
    QTest::newRow("config, garbage") << false << garbage << noConfigRows;
    QTest::newRow("view, empty") << true << QByteArray() << "файл пуст";
    QTest::newRow("view, header only") << true << view.left(view.indexOf('\n') + 1)
                                       << "в файле нет ни одной строки вида";
    // The header plus 3 bytes of the first view row.
    QTest::newRow("view, cut in the first row") << true << view.left(view.indexOf('\n') + 4)
                                                << "неверный формат данных";
    QTest::newRow("view, garbage") << true << garbage << "неверный формат данных";
}

// A file that gives no rows is told of with its name and the reason; the entries
// of the earlier import are gone (as after any import), and no status or setting follows.
void TestConfigFiles::importWithoutRowsIsReported()
{
    QFETCH(bool, view);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString good = work->write(QStringLiteral("good.csv"),
                                     fixtureBytes(view ? QStringLiteral("view_lf.csv") : QStringLiteral("config_lf.csv")));
    const QString path = work->write(QStringLiteral("bad.csv"), bytes);
    FileOperations ops;
    // import picks importLayout or importConfig by row, so one body checks both kinds of file.
    const auto import = [&](const QString &file) { return view ? ops.importLayout(file) : ops.importConfig(file); };
    // A good import runs first, so that entries exist to be dropped and the setting holds
    // good.csv.
    QCOMPARE(import(good)->size(), 3);
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    QVector<ConfigEntry *> *entries = import(path);
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не удалось импортировать %1 из файла %2: %3")
                                                 .arg(view ? QStringLiteral("настройки вида") : QStringLiteral("настройки"),
                                                      path, reason)});
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
    QCOMPARE(status.size(), 0);
    // The setting still names good.csv.
    QCOMPARE(setting(view ? Settings::LastView : Settings::LastConfig), good);
}

void TestConfigFiles::importConfigMissingAfterSuccess()
{
    const QString path = work->write(QStringLiteral("in.csv"), fixtureBytes(QStringLiteral("config_lf.csv")));
    FileOperations ops;
    QCOMPARE(ops.importConfig(path)->size(), 3);
    QSignalSpy status(&ops, &FileOperations::newStatus);
    DialogScript script;
    script.messageBox();
    // A missing file after a good import gives the open failure reason in the box. The list comes
    // back empty rather than null, because it has existed since the first import.
    QVector<ConfigEntry *> *entries = ops.importConfig(work->filePath(QStringLiteral("nope.csv")));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не удалось открыть файл ")
                                             + work->filePath(QStringLiteral("nope.csv"))
                                             + QStringLiteral(": файл или папка не найдены")});
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
    QCOMPARE(status.size(), 0);
    QCOMPARE(setting(Settings::LastConfig), path);
}

void TestConfigFiles::importConfigEmptyPath()
{
    FileOperations ops;
    // Before any import, an empty path makes both imports return null.
    QCOMPARE(ops.importConfig(QString()), static_cast<QVector<ConfigEntry *> *>(nullptr));
    QCOMPARE(ops.importLayout(QString()), static_cast<QVector<ConfigEntry *> *>(nullptr));
    const QString path = work->write(QStringLiteral("in.csv"), fixtureBytes(QStringLiteral("config_lf.csv")));
    QCOMPARE(ops.importConfig(path)->size(), 3);
    // After an import, an empty path still clears the kept list and returns it empty.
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
    // importLayout keeps its list in layoutEntries, apart from configEntries.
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
    // view_blank_line.csv is refused as a whole. The good view's setting stays, and viewChanged is
    // not sent.
    QVector<ConfigEntry *> *entries = ops.importLayout(bad);
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не удалось импортировать "
                                                            "настройки вида из файла ")
                                             + bad + QStringLiteral(": неверный формат данных")});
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
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не удалось открыть файл ")
                                             + work->filePath(QStringLiteral("nope.csv"))
                                             + QStringLiteral(": файл или папка не найдены")});
    QVERIFY(!entries); // before the first import the list is absent
}

void TestConfigFiles::importInBatchModeShowsNothing()
{
    const QString bad = work->write(QStringLiteral("bad.csv"), fixtureBytes(QStringLiteral("view_blank_line.csv")));
    FileOperations ops;
    ops.batchMode = true;
    DialogScript script;
    script.messageBox();
    // Outside batch mode each of these calls would show a box: two missing files, a refused view,
    // and an upper-case ".TXT" that editDictionary rejects.
    ops.importConfig(work->filePath(QStringLiteral("nope.csv")));
    ops.importLayout(work->filePath(QStringLiteral("nope.csv")));
    QVector<ConfigEntry *> *entries = ops.importLayout(bad);
    ops.editDictionary(QStringLiteral("names.TXT"));
    QTest::qWait(100);
    QVERIFY(script.seenBoxes().isEmpty());
    // Batch mode still returns an emptied list for the refused view.
    QVERIFY(entries && entries->isEmpty());
    QVERIFY(editorCalls.isEmpty());
}

void TestConfigFiles::importReadErrorImportsNothing_data()
{
    QTest::addColumn<bool>("view");
    QTest::addColumn<qint64>("failAt");
    // config_crlf.csv: a header of 62 bytes, 200 in all; view_crlf.csv: 26 and 67.
    QTest::newRow("config, first read") << false << qint64(0);
    QTest::newRow("config, in the header") << false << qint64(10);
    QTest::newRow("config, in the first row") << false << qint64(70);
    // 199 and 66 are the last bytes of the 200- and 67-byte files, so even a read that fails with
    // one byte left imports nothing.
    QTest::newRow("config, before the last byte") << false << qint64(199);
    QTest::newRow("view, first read") << true << qint64(0);
    QTest::newRow("view, in the header") << true << qint64(10);
    QTest::newRow("view, in the first row") << true << qint64(30);
    QTest::newRow("view, before the last byte") << true << qint64(66);
}

// A read that fails part-way is no end of the file: the import ends with the
// device's error, with no entries, no status and no setting stored.
void TestConfigFiles::importReadErrorImportsNothing()
{
    QFETCH(bool, view);
    QFETCH(qint64, failAt);
    const QString fixture = view ? QStringLiteral("view_crlf.csv") : QStringLiteral("config_crlf.csv");
    const QString good = work->write(QStringLiteral("good.csv"), fixtureBytes(fixture));
    const QString failing = work->write(QStringLiteral("failing.csv"), fixtureBytes(fixture));
    // key is the setting that each kind of import stores its path in.
    const int key = view ? Settings::LastView : Settings::LastConfig;
    FileOperations ops;
    const auto import = [&](const QString &path) { return view ? ops.importLayout(path) : ops.importConfig(path); };
    QCOMPARE(import(good)->size(), 3);
    // The failing input factory is set only after the good import, which reads the real file; from
    // here on, each import opens a FailingFile that fails at failAt.
    ops.inputFile = [failAt](const QString &path) { return std::make_unique<FailingFile>(path, failAt); };
    QSignalSpy status(&ops, &FileOperations::newStatus);
    QSignalSpy changed(Settings::instance(), view ? &Settings::viewChanged : &Settings::configChanged);
    DialogScript script;
    script.messageBox();
    QVector<ConfigEntry *> *entries = import(failing);
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не удалось прочитать файл ")
                                             + failing + QStringLiteral(": ошибка ввода-вывода")});
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
    QCOMPARE(status.size(), 0);
    QCOMPARE(changed.size(), 0);
    // The setting still names the good file.
    QCOMPARE(setting(key), good);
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
    // work->write creates the Dictionaries folder with an old file in it, which createDictionary
    // must overwrite.
    const QString path = work->write(QStringLiteral("Dictionaries/d.txt"), "old contents\n");
    ops.createDictionary(path, params.list);
    // The empty name is skipped, and each line ends with "\r\n".
    QCOMPARE(TestWorkDir::read(path), QByteArray("U1\r\nI2\r\n"));
    // The editor is asked once, with the written path. createDictionary stores no setting and
    // sends neither a status nor dictionaryChanged.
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
    // A path in a missing folder and a path that is a directory both fail with the same short box,
    // and the editor is not started.
    ops.createDictionary(work->filePath(QStringLiteral("missing/d.txt")), params.list);
    QDir().mkpath(work->filePath(QStringLiteral("dir.txt")));
    ops.createDictionary(work->filePath(QStringLiteral("dir.txt")), params.list);
    QCOMPARE(script.seenBoxes(), (QStringList{QStringLiteral("Ошибка открытия файла|Файл не открылся"),
                                              QStringLiteral("Ошибка открытия файла|Файл не открылся")}));
    QVERIFY(editorCalls.isEmpty());

    // A failed write keeps the old dictionary.
    const QString path = work->write(QStringLiteral("keep.txt"), "old\r\n");
    // Fifty names make the new text far larger than the 32-byte limit, so the write fails while
    // keep.txt still holds its old line.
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
    // "names.TXT" gets the format box and no editor call, because the check is on a lower-case
    // ".txt".
    ops.editDictionary(QStringLiteral("/d/names.TXT"));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Не правильный формат файла")});
    QVERIFY(editorCalls.isEmpty());
    ops.editDictionary(QStringLiteral("/d/names.txt"));
    ops.editDictionary(QStringLiteral("/d.txt/names")); // ".txt" anywhere in the path
    // Accepted paths reach the launcher as given, with no check that the files exist.
    QCOMPARE(editorCalls, (QStringList{QStringLiteral("/d/names.txt"), QStringLiteral("/d.txt/names")}));
}

VORANTIX_TEST_MAIN(TestConfigFiles)

#include "tst_configfiles.moc"
