/*
 * Checks the Settings singleton: defaults for keys 0 to 10, their INI groups, text storage in a
 * file named settings in the current directory, and the change signals sent for the four file
 * keys. Each test gets a fresh TestWorkDir from init() and drops it in cleanup(), so every test
 * starts with no settings file, which defaults() relies on. settings() asks Settings::instance()
 * on each call, and the last test checks that this is the store owned by the running App.
 */
#include "data/settings.h"

#include "testapp.h"
#include "testworkdir.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { work.reset(new TestWorkDir); }
    void cleanup() { work.reset(); }

    void defaults_data();
    void defaults();
    void groups_data();
    void groups();
    void integerIsStoredAsTextInItsSection();
    void fileKeysEmitTheirSignalOnce_data();
    void fileKeysEmitTheirSignalOnce();
    void otherKeysOfTheGroupAreUntouched();
    void cyrillicPathRoundTrips();
    void followsTheWorkingDirectory();
    void unknownKeyIsRefused();
    void applicationHoldsTheStore();

private:
    // Fetched on every call, so each test talks to whatever instance the application currently
    // holds.
    Settings *settings() { return Settings::instance(); }
    std::unique_ptr<TestWorkDir> work;
};

void TestSettings::defaults_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // Keys are plain ints. The row name is the key's name, and the column holds its default as
    // text.
    QTest::newRow("LAST_FILE") << 0 << "";
    QTest::newRow("LAST_CONFIG") << 1 << "";
    QTest::newRow("LAST_DICTIONARY") << 2 << "";
    QTest::newRow("LAST_VIEW") << 3 << "";
    QTest::newRow("COUNT_PARAMETRS") << 4 << "30";
    QTest::newRow("BYTES_OFFSET") << 5 << "0";
    QTest::newRow("PWM") << 6 << "1000";
    // Signed defaults to "true", which must also convert to bool true.
    QTest::newRow("SIGNED") << 7 << "true";
    QTest::newRow("PROCESSOR") << 8 << "TMS";
    QTest::newRow("INTERVAL_AUTOSAVE") << 9 << "5";
    QTest::newRow("UPDATE_SERVER") << 10 << "";
}

void TestSettings::defaults()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    // Defaults must come from code, not a file. A settings file left over from an earlier test
    // would make this check fail.
    QVERIFY(!QFile::exists(QStringLiteral("settings")));
    const QVariant value = settings()->value(key);
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), text);
    if (key == Settings::Signed)
        QCOMPARE(value.toBool(), true);
    if (key == Settings::Pwm)
        QCOMPARE(value.toInt(), 1000);
}

void TestSettings::groups_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("group");
    QTest::newRow("0") << 0 << "FILES";
    QTest::newRow("3") << 3 << "FILES";
    QTest::newRow("4") << 4 << "PARAMETRS";
    QTest::newRow("9") << 9 << "PARAMETRS";
    QTest::newRow("10") << 10 << "UPDATE";
    // Numbers outside 0..10 have no group and answer an empty string.
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("11") << 11 << "";
}

void TestSettings::groups()
{
    QFETCH(int, key);
    QFETCH(QString, group);
    QCOMPARE(settings()->group(key), group);
}

void TestSettings::integerIsStoredAsTextInItsSection()
{
    QSignalSpy file(settings(), &Settings::fileChanged);
    QSignalSpy config(settings(), &Settings::configChanged);
    QSignalSpy dictionary(settings(), &Settings::dictionaryChanged);
    QSignalSpy view(settings(), &Settings::viewChanged);
    settings()->setValue(Settings::Pwm, 500);
    // Pwm is not one of the four file keys, so writing it sends none of their signals.
    QCOMPARE(file.count() + config.count() + dictionary.count() + view.count(), 0);
    QCOMPARE(settings()->value(Settings::Pwm).toInt(), 500);

    const QByteArray ini = TestWorkDir::read(QStringLiteral("settings"));
    // Values are written as text under their group's section, so 500 appears as PWM=500 under
    // [PARAMETRS].
    QVERIFY2(ini.contains("[PARAMETRS]"), ini.constData());
    QVERIFY2(ini.contains("PWM=500"), ini.constData());
}

void TestSettings::fileKeysEmitTheirSignalOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("file") << 0 << "/data/log.csv";
    // An empty path still sends configChanged once, carrying the empty string.
    QTest::newRow("config empty") << 1 << "";
    QTest::newRow("dictionary") << 2 << "/dicts/names.txt";
    QTest::newRow("view") << 3 << "/views/v.csv";
}

void TestSettings::fileKeysEmitTheirSignalOnce()
{
    QFETCH(int, key);
    QFETCH(QString, value);
    QSignalSpy file(settings(), &Settings::fileChanged);
    QSignalSpy config(settings(), &Settings::configChanged);
    QSignalSpy dictionary(settings(), &Settings::dictionaryChanged);
    QSignalSpy view(settings(), &Settings::viewChanged);
    QSignalSpy *spies[] = {&file, &config, &dictionary, &view};
    settings()->setValue(key, value);
    for (int i = 0; i < 4; ++i) {
        // Only the spy whose index equals the key fires, and it fires once with the stored value
        // as its first argument.
        QCOMPARE(spies[i]->count(), i == key ? 1 : 0);
        if (i == key)
            QCOMPARE(spies[i]->first().first().toString(), value);
    }
    QCOMPARE(settings()->value(key).toString(), value);
}

void TestSettings::otherKeysOfTheGroupAreUntouched()
{
    settings()->setValue(Settings::CountParametrs, 12);
    settings()->setValue(Settings::Processor, QStringLiteral("INTEL"));
    QCOMPARE(settings()->value(Settings::Processor).toString(), QStringLiteral("INTEL"));
    QCOMPARE(settings()->value(Settings::CountParametrs).toInt(), 12);
    // Writing two keys of the PARAMETRS group leaves Signed at its default.
    QCOMPARE(settings()->value(Settings::Signed).toBool(), true);
    settings()->setValue(Settings::Signed, false);
    QCOMPARE(settings()->value(Settings::Signed).toBool(), false);
    // A bool is stored and read back as the text "false".
    QCOMPARE(settings()->value(Settings::Signed).toString(), QStringLiteral("false"));
}

void TestSettings::cyrillicPathRoundTrips()
{
    const QString path = QStringLiteral("/home/инженер/Логи/запись №1.csv");
    settings()->setValue(Settings::LastFile, path);
    QCOMPARE(settings()->value(Settings::LastFile).toString(), path);
    // Stored as UTF-8 text, readable by any INI reader.
    QVERIFY(TestWorkDir::read(QStringLiteral("settings")).contains(path.toUtf8()));
}

void TestSettings::followsTheWorkingDirectory()
{
    settings()->setValue(Settings::Pwm, 250);
    QTemporaryDir other;
    const QString before = QDir::currentPath();
    // The file is found by its relative name, so moving the current directory leads to an empty
    // store there, which answers the default 1000.
    QDir::setCurrent(other.path());
    QCOMPARE(settings()->value(Settings::Pwm).toInt(), 1000);
    settings()->setValue(Settings::Pwm, 40);
    // The write lands in the new directory's own settings file.
    QVERIFY(QFile::exists(other.filePath(QStringLiteral("settings"))));
    // The earlier directory is restored before other goes out of scope. Reading there again finds
    // the 250 written first.
    QDir::setCurrent(before);
    QCOMPARE(settings()->value(Settings::Pwm).toInt(), 250);
}

void TestSettings::unknownKeyIsRefused()
{
    // Unknown keys log a debug line naming the number, and value() returns an invalid QVariant.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("unknown key number -1")));
    QVERIFY(!settings()->value(-1).isValid());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("unknown key number 11")));
    settings()->setValue(11, 5);
    // setValue on an unknown key writes nothing, so no settings file is created.
    QVERIFY(!QFile::exists(QStringLiteral("settings")));
}

void TestSettings::applicationHoldsTheStore()
{
    App *app = qobject_cast<App *>(QCoreApplication::instance());
    QVERIFY(app);
    // The application's settings member and Settings::instance() must be the same object, and its
    // QObject parent must be the App.
    QCOMPARE(app->settings, settings());
    QCOMPARE(settings()->parent(), app);
    QCOMPARE(QString::fromLatin1(settings()->metaObject()->className()), QStringLiteral("Settings"));
    QCOMPARE(QString::fromLatin1(app->metaObject()->className()), QStringLiteral("App"));
}

VORANTIX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
