#include "testapp.h"
#include "testbounds.h"
#include "testhttpserver.h"
#include "testworkdir.h"

#include "update/patchnotes.h"
#include "update/syncfetch.h"
#include "update/updateenvironment.h"
#include "update/versioncheck.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Asking the update server for its version, the synchronous fetch behind it, and
// picking the change notes of the builds newer than the running one.
class TestVersionCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void compareVersions_data();
    void compareVersions();
    void statusFromTheServersVersionFile_data();
    void statusFromTheServersVersionFile();
    void networkErrorGivesNoAnswer();
    void silentServerTimesOut();
    void redirectsStayOnTheWeb();
    void serverUrlNeedsAnHttpBase_data();
    void serverUrlNeedsAnHttpBase();
    void passwordsStayOutOfTexts_data();
    void passwordsStayOutOfTexts();
    void networkErrorTextLeavesOutThePassword();
    void patchNotes_data();
    void patchNotes();
    void longNotesWithinTheBoundsStayWhole();
    void shownNotesAreCutAtTheFirstBoundPassed_data();
    void shownNotesAreCutAtTheFirstBoundPassed();

private:
    QUrl url(const char *path) const { return QUrl(server->base() + QLatin1String(path)); }
    std::unique_ptr<TestWorkDir> work;
    std::unique_ptr<TestHttpServer> server;
};

void TestVersionCheck::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestVersionCheck::init()
{
    work.reset(new TestWorkDir);
    server.reset(new TestHttpServer);
    QVERIFY(server->start());
    UpdateEnvironment::setFetchTimeoutForTests(TestBounds::answerMs);
}

void TestVersionCheck::cleanup()
{
    UpdateEnvironment::setFetchTimeoutForTests(-1);
    server.reset();
    work.reset();
}

void TestVersionCheck::compareVersions_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("status");
    QTest::newRow("patch newer") << "1.1.33" << "1.1.34" << 1;
    QTest::newRow("same") << "1.1.33" << "1.1.33" << 2;
    QTest::newRow("patch older") << "1.1.33" << "1.1.32" << 3;
    QTest::newRow("major newer with a smaller patch") << "1.1.33" << "2.0.0" << 1;
    QTest::newRow("minor newer") << "1.1.33" << "1.2.33" << 1;
    QTest::newRow("major older") << "2.0.0" << "1.9.99" << 3;
    QTest::newRow("numbers, not text") << "1.1.9" << "1.1.10" << 1;
    QTest::newRow("CR LF after the patch") << "1.1.33" << "1.1.34\r" << 1;
    QTest::newRow("blanks around parts") << "1.1.33" << " 1 . 1 . 33 " << 2;
    QTest::newRow("not a number reads as 0") << "1.1.0" << "1.1.x" << 2;
    // Too large for a number: no version, not 0 (which would read as older).
    QTest::newRow("overflowing patch") << "1.1.33" << "1.1.99999999999" << 0;
    QTest::newRow("overflowing minor") << "1.1.33" << "1.99999999999.0" << 0;
    QTest::newRow("largest int still a number") << "1.1.33" << "1.1.2147483647" << 1;
    QTest::newRow("two parts") << "1.1.33" << "1.34" << 0;
    QTest::newRow("four parts") << "1.1.33" << "1.1.34.1" << 0;
    QTest::newRow("empty") << "1.1.33" << "" << 0;
    QTest::newRow("running version malformed") << "1.1" << "1.1.34" << 0;
}

void TestVersionCheck::compareVersions()
{
    QFETCH(QString, current);
    QFETCH(QString, server);
    QFETCH(int, status);
    QCOMPARE(::compareVersions(current, server), status);
}

void TestVersionCheck::statusFromTheServersVersionFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("serverVersion");
    QTest::newRow("newer") << QByteArray("1.1.34") << 1 << "1.1.34";
    QTest::newRow("same, with LF") << QByteArray("1.1.33\nnotes") << 2 << "1.1.33";
    QTest::newRow("older") << QByteArray("1.1.30\n") << 3 << "1.1.30";
    QTest::newRow("CR LF stays in the line") << QByteArray("1.1.34\r\n") << 1 << "1.1.34\r";
    QTest::newRow("up to the first NUL") << QByteArray("1.1.34\0garbage", 14) << 1 << "1.1.34";
    QTest::newRow("two parts") << QByteArray("1.34\n") << 0 << "1.34";
    QTest::newRow("four parts") << QByteArray("1.1.34.2\n") << 0 << "1.1.34.2";
    QTest::newRow("empty file") << QByteArray() << 0 << "";
}

void TestVersionCheck::statusFromTheServersVersionFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QString, serverVersion);
    server->file("/v/version.txt", file);
    const VersionCheck check = checkVersion(QStringLiteral("1.1.33"), url("/v/version.txt"));
    QCOMPARE(check.status, status);
    QCOMPARE(check.serverVersion, serverVersion);
    QCOMPARE(server->requested, QList<QByteArray>{"/v/version.txt"});
}

void TestVersionCheck::networkErrorGivesNoAnswer()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Ошибка при загрузке файла:")));
    const VersionCheck check = checkVersion(QStringLiteral("1.1.33"), url("/missing.txt"));
    QCOMPARE(check.status, 0);
    QVERIFY(check.serverVersion.isEmpty());
}

void TestVersionCheck::silentServerTimesOut()
{
    UpdateEnvironment::setFetchTimeoutForTests(300);
    server->silent("/v/version.txt");
    QTest::ignoreMessage(QtDebugMsg, "Таймаут чтения данных из сети");
    QElapsedTimer clock;
    clock.start();
    const VersionCheck check = checkVersion(QStringLiteral("1.1.33"), url("/v/version.txt"));
    QVERIFY(clock.elapsed() >= 250); // a coarse timer may fire 5 % early
    QVERIFY2(clock.elapsed() < TestBounds::answerMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(check.status, 0);
    QVERIFY(check.serverVersion.isEmpty());
}

void TestVersionCheck::redirectsStayOnTheWeb()
{
    server->redirect("/old.txt", "/v/version.txt");
    server->file("/v/version.txt", "1.1.34\n");
    QCOMPARE(checkVersion(QStringLiteral("1.1.33"), url("/old.txt")).status, 1);

    // Away from http/https, or down from https to http: not followed.
    server->redirect("/file.txt", "file:///etc/hostname");
    const FetchResult toFile = fetchSynchronously(url("/file.txt"), FetchLimit::notes);
    QCOMPARE(toFile.outcome, FetchResult::Failed);
    QVERIFY(toFile.body.isEmpty());

    // Without following, the 3xx reply comes back as it is.
    const FetchResult manual = fetchSynchronously(url("/old.txt"), FetchLimit::notes, FetchRedirects::None);
    QCOMPARE(manual.outcome, FetchResult::Received);
    QCOMPARE(manual.httpStatus, 302);
}

void TestVersionCheck::serverUrlNeedsAnHttpBase_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("url");
    QTest::newRow("empty: no request") << "" << "";
    QTest::newRow("http") << "http://updates.example:8080" << "http://updates.example:8080/x.txt";
    QTest::newRow("https, trailing slash") << " https://updates.example/ " << "https://updates.example/x.txt";
    QTest::newRow("with a path") << "http://h/mirror" << "http://h/mirror/x.txt";
    QTest::newRow("ftp refused") << "ftp://updates.example" << "";
    QTest::newRow("file refused") << "file:///tmp" << "";
    QTest::newRow("no host") << "http://" << "";
    QTest::newRow("not a URL") << "updates.example" << "";
}

void TestVersionCheck::serverUrlNeedsAnHttpBase()
{
    QFETCH(QString, setting);
    QFETCH(QString, url);
    Settings::instance()->setValue(Settings::UpdateServer, setting);
    const QUrl made = UpdateEnvironment::serverUrl(QStringLiteral("/x.txt"));
    QCOMPARE(made.isValid() ? made.toString() : QString(), url);
}

void TestVersionCheck::passwordsStayOutOfTexts_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("logged");
    QTest::newRow("no user") << "https://updates.example/v" << "https://updates.example/v";
    QTest::newRow("user and password") << "https://bob:s3cret@updates.example/v" << "https://updates.example/v";
    QTest::newRow("not a URL") << "bob:s3cret@@updates" << "updates";
    QTest::newRow("empty") << "" << "";
}

void TestVersionCheck::passwordsStayOutOfTexts()
{
    QFETCH(QString, setting);
    QFETCH(QString, logged);
    Settings::instance()->setValue(Settings::UpdateServer, setting);
    QCOMPARE(UpdateEnvironment::serverBaseForLog(), logged);
}

void TestVersionCheck::networkErrorTextLeavesOutThePassword()
{
    // The network layer's error text quotes the whole address it failed on.
    QUrl withPassword = url("/missing.txt");
    withPassword.setUserInfo(QStringLiteral("bob:s3cret"));
    const FetchResult fetched = fetchSynchronously(withPassword, FetchLimit::notes);
    QCOMPARE(fetched.outcome, FetchResult::Failed);
    QVERIFY2(fetched.errorText.contains(QLatin1String("127.0.0.1")), qPrintable(fetched.errorText));
    QVERIFY2(!fetched.errorText.contains(QLatin1String("s3cret")), qPrintable(fetched.errorText));
}

void TestVersionCheck::patchNotes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("notes");
    const QString file = QStringLiteral("# Vorantix\nintro\n## build 1.1.35\nC\n## build 1.1.34\nB\n"
                                        "## build 1.1.33\nA\n## build 1.1.32\nold\n");
    QTest::newRow("newer builds, three line breaks each")
        << file << "1.1.33" << "\n\n\nbuild 1.1.35\nC\n\n\n\nbuild 1.1.34\nB\n";
    QTest::newRow("first section is the running build") << file << "1.1.35" << "";
    QTest::newRow("no section for the running build: all")
        << file << "1.0.0" << "\n\n\nbuild 1.1.35\nC\n\n\n\nbuild 1.1.34\nB\n\n\n\nbuild 1.1.33\nA\n\n\n\nbuild 1.1.32\nold\n";
    QTest::newRow("no sections at all") << "just text\n" << "1.1.33" << "";
    QTest::newRow("whole token: 1.1.3 does not stop at 1.1.34")
        << "## build 1.1.34\nB\n## build 1.1.3\nA\n" << "1.1.3" << "\n\n\nbuild 1.1.34\nB\n";
    QTest::newRow("whole token: not a longer version")
        << "## build 1.1.33.1\nX\n## build 1.1.33 (final)\nA\n" << "1.1.33" << "\n\n\nbuild 1.1.33.1\nX\n";
    QTest::newRow("marker only in the heading")
        << "## Fixes\nsince build 1.1.33\n## build 1.1.33\nA\n" << "1.1.33" << "\n\n\nFixes\nsince build 1.1.33\n";
    QTest::newRow("marker is case-sensitive")
        << "## Build 1.1.33\nX\n## build 1.1.33\nA\n" << "1.1.33" << "\n\n\nBuild 1.1.33\nX\n";
    QTest::newRow("### also cuts, the # stays behind")
        << "## build 1.1.34\nB\n### Details\nD\n## build 1.1.33\n" << "1.1.33"
        << "\n\n\nbuild 1.1.34\nB\n#\n\n\nDetails\nD\n";
    QTest::newRow("a million empty sections: cut after the lines' bound")
        << QString("## ").repeated(1 << 20) << "1.1.33"
        << QString(shownNotesLines, QLatin1Char('\n')) + QStringLiteral("… (список изменений сокращён)");
    QTest::newRow("the running build's section after the bound is not looked for")
        << "## build 1.1.34\n" + QString("- fix\n").repeated(shownNotesLines) + "## build 1.1.33\n" << "1.1.33"
        << "\n\n\nbuild 1.1.34\n" + QString("- fix\n").repeated(shownNotesLines - 4)
               + QStringLiteral("… (список изменений сокращён)");
}

void TestVersionCheck::patchNotes()
{
    QFETCH(QString, file);
    QFETCH(QString, running);
    QFETCH(QString, notes);
    QCOMPARE(collectPatchNotes(file, running), notes);
}

void TestVersionCheck::longNotesWithinTheBoundsStayWhole()
{
    // Years of builds as a publisher writes them: Russian text, "### " parts,
    // blank lines, CR LF; about 200 KiB are collected, near the bound.
    QString file = QStringLiteral("# Vorantix\r\nИстория изменений.\r\n\r\n");
    for (int build = 1400; build >= 1; --build) {
        file += QStringLiteral("## build 1.1.%1 (%2.03.2024)\r\n").arg(build).arg(build % 28 + 1);
        file += QStringLiteral("### Исправления\n- Окно истории открывается быстрее; файл «%1.csv» читается.\n")
                    .arg(build);
        file += QStringLiteral("- Сохранение вида:\tстолбцы и цвета 🙂 café\n\n");
    }
    // The collection as it has always been: a plain scan, the marker for each heading.
    auto reference = [&file](const QString &running) {
        QString collected;
        int start = file.indexOf(QLatin1String("## "));
        while (start >= 0) {
            start += 3;
            const int next = file.indexOf(QLatin1String("## "), start);
            const QString section = file.mid(start, next < 0 ? -1 : next - start);
            const QRegularExpression marker(QStringLiteral("(?<![\\w.])build ") + QRegularExpression::escape(running)
                                                + QStringLiteral("(?![\\w]|\\.\\w)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
            if (marker.match(section.left(section.indexOf(QLatin1Char('\n')))).hasMatch())
                break;
            collected += QStringLiteral("\n\n\n") + section;
            start = next;
        }
        return collected;
    };
    for (const QString &running : {QStringLiteral("1.1.2"), QStringLiteral("1.1.700"), QStringLiteral("1.1.1399")}) {
        const QString expected = reference(running);
        QVERIFY(expected.size() < shownNotesLimit);
        QCOMPARE(collectPatchNotes(file, running), expected);
    }
    const QString longest = reference(QStringLiteral("1.1.2"));
    QVERIFY2(longest.size() > shownNotesLimit * 3 / 4 && longest.count(QLatin1Char('\n')) > shownNotesLines * 3 / 4,
             qPrintable(QString::number(longest.size())));
}

void TestVersionCheck::shownNotesAreCutAtTheFirstBoundPassed_data()
{
    const QString cutLine = QStringLiteral("… (список изменений сокращён)");
    const QString line63 = QString(63, QLatin1Char('a')) + QLatin1Char('\n');
    const QString full = line63.repeated(shownNotesLimit / 64); // exactly the limit
    const QString smile = QStringLiteral("🙂");
    const QString mark(1, QChar(0x0301));
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("characters: at the limit") << full << full;
    QTest::newRow("characters: one past, after the last whole line") << full + "b" << full + cutLine;
    QTest::newRow("characters: one line, cut at the limit")
        << QString("ab ").repeated(shownNotesLimit / 3 + 1) << QString("ab ").repeated(shownNotesLimit / 3) + "a\n" + cutLine;
    QTest::newRow("characters: a pair across the limit stays whole")
        << QString(shownNotesLimit - 1, QLatin1Char(' ')) + smile
        << QString(shownNotesLimit - 1, QLatin1Char(' ')) + "\n" + cutLine;
    QTest::newRow("lines: at the bound") << QString("a\n").repeated(shownNotesLines)
                                          << QString("a\n").repeated(shownNotesLines);
    QTest::newRow("lines: one more")
        << QString("a\n").repeated(shownNotesLines) + "b" << QString("a\n").repeated(shownNotesLines) + cutLine;
    QTest::newRow("lines: paragraph separators count")
        << QString(shownNotesLines + 5, QChar(0x2029)) << QString(shownNotesLines, QChar(0x2029)) + "\n" + cutLine;
    QTest::newRow("word: at the bound") << "- " + QString(shownNotesWord, 'x') + " ok"
                                         << "- " + QString(shownNotesWord, 'x') + " ok";
    QTest::newRow("word: one past")
        << "- " + QString(shownNotesWord + 1, 'x') + " ok" << "- " + QString(shownNotesWord, 'x') + "\n" + cutLine;
    QTest::newRow("word: a no-break space joins it")
        << QString("x\u00a0").repeated(shownNotesWord) << QString("x\u00a0").repeated(shownNotesWord / 2) + "\n" + cutLine;
    QTest::newRow("word: a pair is one character")
        << smile.repeated(shownNotesWord + 1) << smile.repeated(shownNotesWord) + "\n" + cutLine;
    QTest::newRow("marks: at the bound") << "e" + mark.repeated(shownNotesMarks) + " e"
                                          << "e" + mark.repeated(shownNotesMarks) + " e";
    QTest::newRow("marks: one past")
        << "e" + mark.repeated(shownNotesMarks + 1) + " e" << "e" + mark.repeated(shownNotesMarks) + "\n" + cutLine;
}

void TestVersionCheck::shownNotesAreCutAtTheFirstBoundPassed()
{
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    QCOMPARE(limitShownNotes(notes), shown);
}

VORANTIX_TEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
