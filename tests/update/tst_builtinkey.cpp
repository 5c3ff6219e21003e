#include "testapp.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "update/selfupdate.h"
#include "update/updateenvironment.h"

#include <QNetworkProxy>
#include <QProcess>
#include <QtTest>

// The self-update of a program built with a publisher key
// (-DVORANTIX_UPDATE_PUBLIC_KEY=<tests/update/data/update_test.pub>), through the
// key built in, with no test key put in its place. The matching secret key lies in
// tests/update/data/update_test.key, for this test only.
class TestBuiltInKey : public QObject, private UpdateRoadFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyANewerBuildSignedAsThatVersionInstalls_data();
    void onlyANewerBuildSignedAsThatVersionInstalls();
    void theSigningToolsBuildInstallsUnderItsOwnNameOnly_data();
    void theSigningToolsBuildInstallsUnderItsOwnNameOnly();

private:
    QByteArray secretKey;
};

void TestBuiltInKey::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QByteArray publicText =
        TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("update/data/update_test.pub"))).trimmed();
    QCOMPARE(UpdateEnvironment::publicKey().toBase64(), publicText);
    secretKey = TestWorkDir::read(TestWorkDir::fixture(QStringLiteral("update/data/update_test.key")));
    QCOMPARE(secretKey.size(), 64);
}

void TestBuiltInKey::init()
{
    QVERIFY(setUp());
}

void TestBuiltInKey::cleanup()
{
    QVERIFY(tearDown());
}

void TestBuiltInKey::onlyANewerBuildSignedAsThatVersionInstalls_data()
{
    QTest::addColumn<QByteArray>("offered");
    QTest::addColumn<QString>("signedAs");
    QTest::addColumn<bool>("installs");
    QTest::newRow("newer, signed as that version") << QByteArray("1.1.34") << "1.1.34" << true;
    QTest::newRow("older, signed as that version") << QByteArray("1.1.32") << "1.1.32" << false;
    QTest::newRow("same, signed as that version") << QByteArray("1.1.33") << "1.1.33" << false;
    QTest::newRow("newer number, old signature") << QByteArray("1.1.34") << "1.1.32" << false;
}

void TestBuiltInKey::onlyANewerBuildSignedAsThatVersionInstalls()
{
    QFETCH(QByteArray, offered);
    QFETCH(QString, signedAs);
    QFETCH(bool, installs);
    // Every byte value, so that the copy shows any change in transit.
    QByteArray payload(300000, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 7 + i / 256) & 0xff);
    const QByteArray build = elfBuild(payload);
    publishBuild(server.get(), *work, offered, build, signedAs, secretKey);
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33\r\n"), QStringLiteral("VorantixS_64"));
    update.install();

    const QStringList boxes = titlesAndTexts(seen);
    QCOMPARE(boxes.size(), 1);
    if (installs) {
        QVERIFY(boxes.first().startsWith(QStringLiteral("Информация|Пожалуйста, перезапустите приложение")));
        QVERIFY(TestWorkDir::read(executable()) == build);
        QCOMPARE(folderFiles(), (QStringList{"vorantix", "vorantix.old_1.1.33"}));
    } else {
        QCOMPARE(boxes.first(), QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: 1"));
        QCOMPARE(TestWorkDir::read(executable()), oldBuild());
        QCOMPARE(folderFiles(), QStringList{"vorantix"});
    }
    // A build not newer than this one is not even fetched.
    QCOMPARE(server->requested.contains(UpdatePaths::executable), offered == "1.1.34");
}

void TestBuiltInKey::theSigningToolsBuildInstallsUnderItsOwnNameOnly_data()
{
    QTest::addColumn<QString>("releaseName");
    QTest::addColumn<bool>("installs");
    QTest::newRow("the Linux file, VorantixS_64") << "VorantixS_64" << true;
    // The same key signs the Windows build; served under the Linux name it is refused.
    QTest::newRow("VorantixS_64.exe served as VorantixS_64") << "VorantixS_64.exe" << false;
}

void TestBuiltInKey::theSigningToolsBuildInstallsUnderItsOwnNameOnly()
{
    QFETCH(QString, releaseName);
    QFETCH(bool, installs);
    // The README's steps: vorantix_updatesign sign publisher.key 1.1.34 <file>
    // writes <file>.sig; version.txt, the file and its .sig go on the server. The
    // release is a real program of this machine: the signing tool itself.
    const QByteArray build = TestWorkDir::read(QStringLiteral(VORANTIX_UPDATESIGN));
    QVERIFY(build.startsWith("\x7f" "ELF"));
    const QString release = work->write(QStringLiteral("release/") + releaseName, build);
    QProcess tool;
    tool.start(QStringLiteral(VORANTIX_UPDATESIGN),
               {QStringLiteral("sign"), TestWorkDir::fixture(QStringLiteral("update/data/update_test.key")),
                QStringLiteral("1.1.34"), release});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray signature = TestWorkDir::read(release + QStringLiteral(".sig"));
    QCOMPARE(signature.size(), 64);
    server->file(UpdatePaths::version, "1.1.34\n");
    server->file(UpdatePaths::executable, build);
    server->file(UpdatePaths::signature, signature);
    // The new build takes the running executable's permissions.
    QVERIFY(QFile::setPermissions(executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    update.install();

    QCOMPARE(seen.size(), 1);
    if (installs) {
        QVERIFY(seen.first().text.startsWith(QStringLiteral("Пожалуйста, перезапустите приложение")));
        QVERIFY(TestWorkDir::read(executable()) == build);
        // The installed program starts: without arguments the tool prints its usage.
        QProcess installed;
        installed.start(executable(), QStringList());
        QVERIFY2(installed.waitForFinished(30000), qPrintable(installed.errorString()));
        QCOMPARE(installed.exitStatus(), QProcess::NormalExit);
        QCOMPARE(installed.exitCode(), 2);
    } else {
        QCOMPARE(seen.first().text, QStringLiteral("Ошибка обновления:\nКод ошибки: 1"));
        QVERIFY(seen.first().informative.contains(QStringLiteral("не подписан издателем")));
        QCOMPARE(TestWorkDir::read(executable()), oldBuild());
    }
}

VORANTIX_TEST_MAIN(TestBuiltInKey)
#include "tst_builtinkey.moc"
