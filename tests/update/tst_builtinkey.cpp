#include "testapp.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "update/selfupdate.h"
#include "update/updateenvironment.h"

#include <QNetworkProxy>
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
    QByteArray build(300000, '\0');
    for (int i = 0; i < build.size(); ++i)
        build[i] = char((i * 7 + i / 256) & 0xff);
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

VORANTIX_TEST_MAIN(TestBuiltInKey)
#include "tst_builtinkey.moc"
