/*
 * Drives the main window's update check and its change-notes question against a local HTTP test
 * server, with a scripted answerer that records every message box it meets in seen. Each test
 * publishes files at fixed server paths, queues answers, then calls the window's CheckUpdate or
 * checkPatchNote by name through the meta-object system. It then compares the boxes' titles and
 * texts and the list of paths the server was asked for. The fixture's setUp and tearDown bracket
 * every test in init and cleanup, and the window, server, script, seen and folder all come from
 * that fixture.
 */
#include "processmeter.h"
#include "residentmemory.h"
#include "testapp.h"
#include "testbounds.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "data/settings.h"
#include "plot/mainwindow.h"
#include "update/updateenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

#include <cerrno>
#include <memory>

// Registering the enum lets checkPatchNote below receive it through Q_RETURN_ARG.
Q_DECLARE_METATYPE(checkPatchResult)

namespace {
// Tests tell which fetches happened by looking for these exact paths in server->requested.
const QByteArray versionPath = "/all_public/Quillenbrook/raw/branch/master/Vorantix_64/version.txt";
const QByteArray notesPath = "/all_public/Quillenbrook/raw/branch/master/Readme.md";
const QByteArray executablePath = "/all_public/Quillenbrook/raw/branch/master/Vorantix_64/VorantixS_64";
// Two sections, newest first; the running build is 1.1.33, so only the 1.1.34 section counts as
// new.
const QByteArray notes = "# Vorantix\n## build 1.1.34\n- faster export\n## build 1.1.33\n- first\n";
// Boxes are compared as title and text joined by '|'; this is the warning shown whenever the notes
// yield nothing to show.
const QString missingNotes = QStringLiteral(
    "Предупреждение|Обнаружена новая версия на сайте: 1.1.34\nОписание изменений в новой версии получить не удалось.");
} // namespace

// The update check at start and from the menu, and the change-notes question.
class TestUpdateCheck : public QObject, private UpdateWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusesAtStartAndFromTheMenu_data();
    void statusesAtStartAndFromTheMenu();
    void withoutAServerNoRequestIsMade();
    void versionTimeOutIsSilentEvenFromTheMenu();
    void questionShowsTheNewerNotesAndThePlainVersion();
    void changeNotesOutcomes_data();
    void changeNotesOutcomes();
    void yesRunsTheSelfUpdate();
    void aFolderThatCannotTakeTheUpdateIsNotAsked_data();
    void aFolderThatCannotTakeTheUpdateIsNotAsked();
    void folderProbeMakesAndRemovesAFile();
    void hugeNotesAskAtOnce_data();
    void hugeNotesAskAtOnce();

private:
    // DirectConnection runs the whole check synchronously, so any modal box has been answered by
    // the script before this returns; flag is true for the menu, false for the start.
    void checkUpdate(bool flag)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "CheckUpdate", Qt::DirectConnection, Q_ARG(bool, flag)));
    }
    // A helper that returns a value cannot use QVERIFY, whose failure returns void, so a call that
    // cannot be made ends the process with qFatal instead.
    checkPatchResult checkPatchNote(const QString &serverVersion)
    {
        checkPatchResult result = PatchOther;
        const QUrl url(server->base() + QString::fromLatin1(notesPath));
        if (!QMetaObject::invokeMethod(window.get(), "checkPatchNote", Qt::DirectConnection,
                                       Q_RETURN_ARG(checkPatchResult, result), Q_ARG(QString, serverVersion),
                                       Q_ARG(QUrl, url)))
            qFatal("checkPatchNote not callable");
        return result;
    }

};

void TestUpdateCheck::initTestCase()
{
    // Keeps requests to the local server away from any proxy the environment names.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestUpdateCheck::init()
{
    QVERIFY(setUp());
    // The first window of the process checks at once; with no server set it asks nobody.
    QVERIFY(server->requested.isEmpty());
}

void TestUpdateCheck::cleanup()
{
    QVERIFY(tearDown());
}

// Row names start with the case: 0 a version that does not parse, 1 newer, 2 the same as the
// running 1.1.33, 3 older; a box is shown at start only for 1.
void TestUpdateCheck::statusesAtStartAndFromTheMenu_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("boxes");
    const QString question = QStringLiteral("Предупреждение|<b>Обнаружена новая версия на сайте: %1</b>");
    QTest::newRow("0 at start") << QByteArray("1.34\n") << false << QStringList();
    QTest::newRow("0 from the menu: two parts") << QByteArray("1.34\n") << true << QStringList();
    QTest::newRow("0 from the menu: four parts") << QByteArray("1.1.34.1\n") << true << QStringList();
    QTest::newRow("0 from the menu: no version file") << QByteArray() << true << QStringList();
    QTest::newRow("1 at start") << QByteArray("1.1.34\n") << false << QStringList{question.arg("1.1.34")};
    QTest::newRow("1 from the menu") << QByteArray("1.1.34\n") << true << QStringList{question.arg("1.1.34")};
    // Only the '\n' is dropped, so the '\r' stays in the version as shown.
    QTest::newRow("1 from the menu: CR LF")
        << QByteArray("1.1.34\r\n") << true << QStringList{question.arg("1.1.34\r")};
    QTest::newRow("1 from the menu: newer major") << QByteArray("2.0.0") << true << QStringList{question.arg("2.0.0")};
    QTest::newRow("2 at start") << QByteArray("1.1.33\r\n") << false << QStringList();
    QTest::newRow("2 from the menu")
        << QByteArray("1.1.33\r\n") << true << QStringList{"Уведомление|У вас последняя версия:\n1.1.33\r"};
    QTest::newRow("3 at start") << QByteArray("1.1.32\n") << false << QStringList();
    QTest::newRow("3 from the menu")
        << QByteArray("1.1.32\n") << true << QStringList{"Предупреждение|Версия на сервере устаревшая:\n1.1.32"};
}

void TestUpdateCheck::statusesAtStartAndFromTheMenu()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, flag);
    QFETCH(QStringList, boxes);
    if (!versionFile.isEmpty())
        server->file(versionPath, versionFile);
    server->file(notesPath, notes);
    // Three answers, more than any row expects, so an unexpected extra box is still answered and
    // recorded, and the comparison fails.
    for (int i = 0; i < 3; ++i)
        script->add(answerBox(&seen, QStringLiteral("Нет")));

    checkUpdate(flag);

    QCOMPARE(titlesAndTexts(seen), boxes);
    // Declining installs nothing: the executable is never asked for.
    QVERIFY(!server->requested.contains(executablePath));
    // The version file is the first request even where it is not served and the server answers
    // 404.
    QCOMPARE(server->requested.value(0), versionPath);
}

void TestUpdateCheck::withoutAServerNoRequestIsMade()
{
    // An empty server setting stops the check before any request or box.
    Settings::instance()->setValue(Settings::UpdateServer, QString());
    server->file(versionPath, "1.1.33\n");
    script->add(answerBox(&seen));
    // The check ends where it finds no server: nothing is fetched, nothing waited for.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Сервер обновлений не задан:")));
    checkUpdate(true);
    QVERIFY(server->requested.isEmpty());
    QVERIFY(seen.isEmpty());
}

void TestUpdateCheck::versionTimeOutIsSilentEvenFromTheMenu()
{
    // A 300 ms limit against a route that never answers ends the fetch quickly; even from the menu
    // the time-out only logs, and both of its messages must appear.
    UpdateEnvironment::setFetchTimeoutForTests(300);
    server->silent(versionPath);
    script->add(answerBox(&seen));
    QTest::ignoreMessage(QtDebugMsg, "Таймаут чтения данных из сети");
    QTest::ignoreMessage(QtDebugMsg, "Не удалось получить версию с сервера");
    checkUpdate(true);
    QVERIFY(seen.isEmpty());
}

void TestUpdateCheck::questionShowsTheNewerNotesAndThePlainVersion()
{
    // A server version that carries markup is shown as the text it is.
    server->file(versionPath, "9.<b>x</b>.0\n");
    server->file(notesPath, notes);
    script->add(answerBox(&seen, QStringLiteral("Нет")));
    checkUpdate(false);

    QCOMPARE(seen.size(), 1);
    const SeenBox &box = seen.first();
    QCOMPARE(box.title, QStringLiteral("Предупреждение"));
    QCOMPARE(box.format, Qt::RichText);
    // The markup is escaped inside the bold tags, so with rich text the server's tags are shown as
    // characters.
    QCOMPARE(box.text, QStringLiteral("<b>Обнаружена новая версия на сайте: 9.&lt;b&gt;x&lt;/b&gt;.0</b>"));
    QCOMPARE(box.informative, QStringLiteral("Желаете установить обновления сейчас?"));
    // Three leading newlines, then only the newer section without its "## " marker; the section of
    // the running build is left out.
    QCOMPARE(box.detailed, QStringLiteral("\n\n\nbuild 1.1.34\n- faster export\n"));
    QVERIFY(box.buttons.contains(QStringLiteral("Да")));
    QVERIFY(box.buttons.contains(QStringLiteral("Нет")));
    QCOMPARE(box.defaultButton, QStringLiteral("Да"));
}

void TestUpdateCheck::changeNotesOutcomes_data()
{
    QTest::addColumn<int>("notesKind"); // 0 file, 1 missing (404), 2 silent
    QTest::addColumn<QByteArray>("notesFile");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("result");
    const QString question = QStringLiteral("Предупреждение|<b>Обнаружена новая версия на сайте: 1.1.34</b>");
    QTest::newRow("declined") << 0 << notes << "Нет" << QStringList{question} << int(PatchDeclined);
    // "<reject>" closes the box without a button, which gives PatchOther rather than
    // PatchDeclined.
    QTest::newRow("closed otherwise") << 0 << notes << "<reject>" << QStringList{question} << int(PatchOther);
    QTest::newRow("notes missing on the server") << 1 << QByteArray() << "" << QStringList{missingNotes}
                                                 << int(PatchNotesFailed);
    QTest::newRow("notes time out: nothing shown") << 2 << QByteArray() << "" << QStringList()
                                                   << int(PatchNotesFailed);
    // Notes that arrive but hold no section newer than 1.1.33 show the same warning as missing
    // notes, yet still end in PatchInstall.
    QTest::newRow("first section is the running build")
        << 0 << QByteArray("## build 1.1.33\nA\n## build 1.1.32\n") << "" << QStringList{missingNotes}
        << int(PatchInstall);
    QTest::newRow("no sections") << 0 << QByteArray("nothing here\n") << "" << QStringList{missingNotes}
                                 << int(PatchInstall);
    QTest::newRow("empty notes file") << 0 << QByteArray() << "" << QStringList{missingNotes} << int(PatchInstall);
}

void TestUpdateCheck::changeNotesOutcomes()
{
    QFETCH(int, notesKind);
    QFETCH(QByteArray, notesFile);
    QFETCH(QString, answer);
    QFETCH(QStringList, boxes);
    QFETCH(int, result);
    if (notesKind == 0)
        server->file(notesPath, notesFile);
    else if (notesKind == 2)
        server->silent(notesPath);
    // Only the silent route gets the short limit; the others get the generous answer bound, so a
    // slow machine does not turn a served file into a time-out.
    UpdateEnvironment::setFetchTimeoutForTests(notesKind == 2 ? 300 : TestBounds::answerMs);
    for (int i = 0; i < 3; ++i)
        script->add(answerBox(&seen, answer));

    QCOMPARE(int(checkPatchNote(QStringLiteral("1.1.34"))), result);
    QCOMPARE(titlesAndTexts(seen), boxes);
    // None of these outcomes downloads the executable.
    QVERIFY(!server->requested.contains(executablePath));
}

void TestUpdateCheck::yesRunsTheSelfUpdate()
{
    // Without the publisher's key nothing is downloaded: the update ends with code 1.
    UpdateEnvironment::setPublicKeyForTests(QByteArray(""));
    server->file(versionPath, "1.1.34\n");
    server->file(notesPath, notes);
    for (int i = 0; i < 3; ++i)
        script->add(answerBox(&seen, QStringLiteral("Да")));

    QCOMPARE(int(checkPatchNote(QStringLiteral("1.1.34"))), int(PatchInstall));
    QCOMPARE(titlesAndTexts(seen),
             (QStringList{"Предупреждение|<b>Обнаружена новая версия на сайте: 1.1.34</b>",
                          "Предупреждение|Ошибка обновления:\nКод ошибки: 1"}));
    // The error box's informative text names the missing publisher key as the reason for code 1.
    QVERIFY(seen.at(1).informative.contains(QStringLiteral("ключ издателя")));
    QVERIFY(!server->requested.contains(executablePath));
}

void TestUpdateCheck::aFolderThatCannotTakeTheUpdateIsNotAsked_data()
{
    QTest::addColumn<bool>("flag");
    QTest::newRow("at start: nothing asked") << false;
    QTest::newRow("from the menu: the folder named") << true;
}

void TestUpdateCheck::aFolderThatCannotTakeTheUpdateIsNotAsked()
{
    QFETCH(bool, flag);
    // Installed for all users: the program's folder is not the user's to write.
    UpdateEnvironment::setReadOnlyFolderForTests(folder);
    server->file(versionPath, "1.1.34\n");
    server->file(notesPath, notes);
    for (int i = 0; i < 3; ++i)
        script->add(answerBox(&seen, QStringLiteral("Да")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
        QStringLiteral("^Обновление не предлагается: нет права записи в папку программы \".*/bin\"")));

    checkUpdate(flag);

    // At start the refusal is only logged; from the menu a warning names the folder with native
    // separators, and its informative text is the system's message for a read-only file system.
    const QStringList boxes = flag
        ? QStringList{"Предупреждение|Обнаружена новая версия на сайте: 1.1.34\n"
                      "Для обновления нужно право записи в папку программы:\n" + QDir::toNativeSeparators(folder)}
        : QStringList();
    QCOMPARE(titlesAndTexts(seen), boxes);
    if (flag)
        QCOMPARE(seen.first().informative, qt_error_string(EROFS));
    // Neither the notes nor the executable are fetched.
    QCOMPARE(server->requested, QList<QByteArray>{versionPath});
}

// The probe in a writable folder succeeds with no reason and leaves only the existing "vorantix"
// behind; a missing folder and a path that is a file both fail, the last with no reason pointer
// passed.
void TestUpdateCheck::folderProbeMakesAndRemovesAFile()
{
    QString why;
    QVERIFY(UpdateEnvironment::folderTakesUpdate(folder, &why));
    QVERIFY(why.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"vorantix"});
    QVERIFY(!UpdateEnvironment::folderTakesUpdate(folder + QStringLiteral("/missing"), &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!UpdateEnvironment::folderTakesUpdate(folder + QStringLiteral("/vorantix")));
}

void TestUpdateCheck::hugeNotesAskAtOnce_data()
{
    // Notes files of 4 MiB, the fetch's bound, each a different load.
    const int size = 4 << 20;
    QTest::addColumn<QByteArray>("notesFile");
    QTest::addColumn<QString>("firstLine");
    // 1,398,102 copies of "## " make 4,194,306 bytes; truncating cuts the last marker to "#", and
    // no section yields a first line.
    QByteArray onlyCuts = QByteArray("## ").repeated(size / 3 + 1);
    onlyCuts.truncate(size);
    QTest::newRow("only \"## \": 1.4 million sections") << onlyCuts << "";
    // A 16-byte header plus 699,050 lines of 6 bytes exceeds the bound by 12 bytes before
    // truncation.
    QByteArray lines = "## build 1.1.34\n" + QByteArray("- fix\n").repeated(size / 6);
    lines.truncate(size);
    QTest::newRow("one section of short lines") << lines << "build 1.1.34";
    // The header line never ends, so no first line is expected in the details.
    QByteArray word = "## build 1.1.34 " + QByteArray(size, 'x');
    word.truncate(size);
    QTest::newRow("one line without a break") << word << "";
}

void TestUpdateCheck::hugeNotesAskAtOnce()
{
    QFETCH(QByteArray, notesFile);
    QFETCH(QString, firstLine);
    server->file(notesPath, notesFile);
    QElapsedTimer clock;
    qint64 cpuBefore = 0;
    // They stay -1 unless the scripted answer reaches them, and the checks below require values of
    // at least 0.
    qint64 shownAfter = -1, laidOutAfter = -1, shownCpu = -1, laidOutCpu = -1;
    const DialogScript::Answer decline = answerBox(&seen, QStringLiteral("Нет"));
    // Returning false leaves any widget that is not a message box to other answers; the answer
    // then clicks the action-role button that opens the details, forces layout and a paint, and
    // declines through the ordinary answer so the box is still recorded.
    script->add([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        shownAfter = clock.elapsed();
        shownCpu = ProcessMeter::cpuMs() - cpuBefore;
        // The user opens the details: they are laid out and painted at once.
        for (QAbstractButton *b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                b->click();
        }
        if (QTextEdit *details = box->findChild<QTextEdit *>()) {
            QApplication::processEvents();
            details->viewport()->repaint();
            if (details->isVisible()) {
                laidOutAfter = clock.elapsed();
                laidOutCpu = ProcessMeter::cpuMs() - cpuBefore;
            }
        }
        return decline(w);
    });

    // The peak is reset and a baseline taken just before the call, so rise is the growth during it
    // in bytes, reported in MiB on failure.
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    cpuBefore = ProcessMeter::cpuMs();
    clock.start();
    QCOMPARE(int(checkPatchNote(QStringLiteral("1.1.34"))), int(PatchDeclined));
    const qint64 rise = ResidentMemory::peak() - before;

    // About a third of a second of either when idle.
    QVERIFY2(shownCpu >= 0 && shownCpu < hugeNotesCpuMs, qPrintable(QString::number(shownCpu)));
    QVERIFY2(laidOutCpu >= 0 && laidOutCpu < 2 * hugeNotesCpuMs, qPrintable(QString::number(laidOutCpu)));
    QVERIFY2(rise < hugeNotesRoom, qPrintable(QString::number(rise >> 20)));
    // The question appears at once, on a busy machine too.
    QVERIFY2(shownAfter < TestBounds::answerMs, qPrintable(QString::number(shownAfter)));
    QVERIFY2(laidOutAfter < TestBounds::answerMs, qPrintable(QString::number(laidOutAfter)));
    // The details are cut near 256 KiB and say so on their last line.
    QCOMPARE(seen.size(), 1);
    const QString details = seen.first().detailed;
    // 256 KiB plus 64 characters of room for the leading newlines and the closing line that says
    // the list was shortened.
    QVERIFY2(details.size() <= 256 * 1024 + 64, qPrintable(QString::number(details.size())));
    QVERIFY(details.endsWith(QStringLiteral("\n… (список изменений сокращён)")));
    QVERIFY(details.startsWith(QStringLiteral("\n\n\n") + firstLine));
}

VORANTIX_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
