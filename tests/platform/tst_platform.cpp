// The platform layer (platform/): code page, regional decimal separator, text editor
// and file manager, each tested directly. The system locale and the session bus are
// read once per process, so the cases that change them run this executable again as
// a child process with another environment (see main() below).
#include "platform/codepage.h"
#include "platform/decimalseparator.h"
#include "platform/filemanager.h"
#include "platform/texteditor.h"

#include "testapp.h"
#include "testbounds.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <QtTest>

namespace {

// Cyrillic letters and the numero sign sit beside the ASCII ';', ',' and blanks, so each encode or
// decode check covers both the single-byte upper half of the code page and plain ASCII.
const QString sampleText = QStringLiteral("№ точки;Время, мсек");
// "№ точки;Время, мсек" in Windows-1251.
const QByteArray sampleCp1251 = QByteArray::fromHex("b920f2eef7eae83bc2f0e5ecff2c20ecf1e5ea");

// Receives the URLs that QDesktopServices::openUrl would hand to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Filled in the order the handler is called; the tests expect exactly one entry and read the
    // first.
    QList<QUrl> urls;
public slots:
    // QDesktopServices reaches this slot by the name "open" given to setUrlHandler, so renaming it
    // breaks every recorder.
    void open(const QUrl &url) { urls.append(url); }
};

// A stand-in org.freedesktop.FileManager1 on a private bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per ShowItems call, kept in step with startupIds at the same index.
    QList<QStringList> calls;
    QStringList startupIds;
public slots:
    // Exported with ExportAllSlots, so the slot's name and argument types are the D-Bus method's
    // own and must not change.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        calls.append(uris);
        startupIds.append(startupId);
    }
};

// Child mode: the platform function under another environment; prints its result.
int childMain(int argc, char *argv[])
{
    // A plain core application: the child never shows a window, and main() sends child modes here
    // before App and Settings are built.
    QCoreApplication app(argc, argv);
    // main() only sends argc > 1 here, so index 1 always exists.
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    // The brackets keep an empty or blank separator visible; the parent trims the output and
    // compares the whole "separator[...]" line.
    if (args.at(1) == QLatin1String("--print-decimal-separator")) {
        out << "separator[" << regionalDecimalSeparator() << "]\n";
        return 0;
    }
    // Without a path after the flag, this falls through to the exit code 2.
    if (args.at(1) == QLatin1String("--show-in-file-manager") && args.size() > 2) {
        UrlRecorder recorder;
        // Any fallback that opens a folder lands in the recorder and is printed, so no real file
        // manager starts during the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        const bool shown = showInFileManager(args.at(2));
        // FullyEncoded, as the parent builds its expected line from
        // QUrl::fromLocalFile(...).toString(QUrl::FullyEncoded).
        for (const QUrl &url : recorder.urls)
            out << "openUrl " << url.toString(QUrl::FullyEncoded) << "\n";
        out << "result " << (shown ? "true" : "false") << "\n";
        // Removed while the recorder still lives, since the handler holds a pointer to it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        return 0;
    }
    // An unknown mode prints nothing, so the parent's comparison fails on empty output.
    return 2;
}

// Starts from this process's environment, removes the unset names first and then inserts the set
// ones, so a name in both lists ends up set; decimalSeparatorFromEnvironment relies on that order.
QProcessEnvironment childEnvironment(const QMap<QString, QString> &set, const QStringList &unset = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : unset)
        env.remove(name);
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Runs this executable in child mode, waiting while the own event loop keeps running
// (a fake service of this process may have to answer the child).
QString runChild(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.start();
    // Failure comes back as text that cannot match any expected output, so the caller's QCOMPARE
    // shows it.
    if (!child.waitForStarted(TestBounds::answerMs))
        return QStringLiteral("<not started>");
    QElapsedTimer timer;
    timer.start();
    // Polling with qWait keeps this process's event loop turning, which FakeFileManager needs to
    // answer the child's ShowItems call; a blocking waitForFinished would stall both until the
    // timeout.
    while (child.state() != QProcess::NotRunning && timer.elapsed() < 2 * TestBounds::answerMs)
        QTest::qWait(20);
    // Still running after twice answerMs: killed and reaped so no child outlives the test.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(2000);
        return QStringLiteral("<timed out>");
    }
    // Only standard output is compared; whatever the child writes to standard error is dropped.
    return QString::fromUtf8(child.readAllStandardOutput());
}

// A private session bus of its own (dbus-daemon with a minimal configuration).
class PrivateBus
{
public:
    // Any failure leaves address empty, and the tests that use the bus then skip.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // dir and process are members, built before this body runs, so the temporary folder
        // already exists or has reported it is invalid.
        if (daemon.isEmpty() || !dir.isValid())
            return;
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // A session-type bus that listens on a socket in the temporary folder and lets any
        // connection own any name and send anywhere, so the fake service can take the file
        // manager's well-known name.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
                   dir.path().toUtf8() +
                   "</listen>\n  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        file.close();
        // --nofork keeps the daemon as this QProcess's own child so the destructor can stop it;
        // --print-address=1 writes the bus address to its standard output.
        process.setProgram(daemon);
        process.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
        process.start();
        if (!process.waitForStarted(TestBounds::answerMs))
            return;
        QElapsedTimer timer;
        timer.start();
        // The address is one line; waiting up to answerMs for it before reading.
        while (!process.canReadLine() && timer.elapsed() < TestBounds::answerMs)
            process.waitForReadyRead(100);
        // Empty if no full line came in time, which the tests take as no bus.
        address = QString::fromUtf8(process.readLine()).trimmed();
    }
    // Stops the daemon here, before the member destructors run and the temporary folder holding
    // its socket and configuration is removed.
    ~PrivateBus()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(2000);
            }
        }
    }
    QString address;

private:
    QTemporaryDir dir;
    QProcess process;
};

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and clears each override, so a hook set by one test, passed
    // or failed, never reaches the next.
    void cleanup();

    void encodeWritesWindows1251();
    void decodeReadsWindows1251();
    void roundTripBothWays();
    void decodeTakesValidUtf8AsUtf8();
    void decodeHonoursByteOrderMark_data();
    void decodeHonoursByteOrderMark();
    void decodeOfAsciiAndEmpty();
    void bomLength_data();
    void bomLength();

    void decimalSeparatorFollowsLocale_data();
    void decimalSeparatorFollowsLocale();
    void decimalSeparatorFromEnvironment_data();
    void decimalSeparatorFromEnvironment();

    void textEditorOpensAbsoluteFileUrl();
    void textEditorPathIsDataOnly();
    void textEditorLauncherReplaceable();

    void showItemsMessageCarriesFileUrl();
    void fileManagerLauncherReplaceable();
    void fileManagerWithoutBusOpensFolder();
    void fileManagerOnBusWithoutServiceOpensFolder();
    void fileManagerShowItemsOverDBus();
};

void TestPlatform::cleanup()
{
    setSystemLocaleSource({});
    setTextEditorLauncher({});
    setFileManagerLauncher({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestPlatform::encodeWritesWindows1251()
{
    QCOMPARE(CodePage::encode(sampleText), sampleCp1251);
    // The codec's name pins the code page itself, not just the sample's bytes.
    QCOMPARE(CodePage::codec()->name(), QByteArray("windows-1251"));
}

void TestPlatform::decodeReadsWindows1251()
{
    QCOMPARE(CodePage::decode(sampleCp1251), sampleText);
    // Both decode overloads, the byte array and the pointer with a length, must agree.
    QCOMPARE(CodePage::decode(sampleCp1251.constData(), sampleCp1251.size()), sampleText);
}

void TestPlatform::roundTripBothWays()
{
    // text -> bytes -> text
    QCOMPARE(CodePage::decode(CodePage::encode(sampleText)), sampleText);
    // bytes -> text -> bytes
    QCOMPARE(CodePage::encode(CodePage::decode(sampleCp1251)), sampleCp1251);
    // with line ends, as the files hold them
    const QString lines = sampleText + QStringLiteral("\n1;2\r\n");
    // Line ends, LF and CRLF alike, must come back unchanged after a round trip.
    QCOMPARE(CodePage::decode(CodePage::encode(lines)), lines);
}

void TestPlatform::decodeTakesValidUtf8AsUtf8()
{
    const QByteArray utf8 = sampleText.toUtf8();
    // Only meaningful because the UTF-8 bytes differ from the code-page bytes: reading them as
    // Windows-1251 would give other text.
    QVERIFY(utf8 != sampleCp1251);
    QCOMPARE(CodePage::decode(utf8), sampleText);
    // A UTF-8 file written back goes out in Windows-1251.
    QCOMPARE(CodePage::encode(CodePage::decode(utf8)), sampleCp1251);
}

void TestPlatform::decodeHonoursByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray utf16le("\xFF\xFE", 2);
    // Copies the QString's UTF-16 code units as they lie in memory after the FF FE mark.
    utf16le.append(reinterpret_cast<const char *>(sampleText.utf16()), sampleText.size() * 2);
    QByteArray utf16be("\xFE\xFF", 2);
    for (const QChar c : sampleText) {
        // High byte first, written out by hand for the big-endian row.
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-8 BOM") << (QByteArray("\xEF\xBB\xBF") + sampleText.toUtf8());
    QTest::newRow("UTF-16LE BOM") << utf16le;
    QTest::newRow("UTF-16BE BOM") << utf16be;
}

void TestPlatform::decodeHonoursByteOrderMark()
{
    QFETCH(QByteArray, bytes);
    const QString text = CodePage::decode(bytes);
    QCOMPARE(text, sampleText); // the mark itself is not part of the text
}

void TestPlatform::decodeOfAsciiAndEmpty()
{
    // ASCII reads the same under every candidate encoding, so it comes back as is.
    QCOMPARE(CodePage::decode(QByteArray("TIME;C1\r\n0;1.5")), QStringLiteral("TIME;C1\r\n0;1.5"));
    QCOMPARE(CodePage::decode(QByteArray()), QString());
    QVERIFY(CodePage::encode(QString()).isEmpty());
}

void TestPlatform::bomLength_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("length");
    QTest::newRow("none") << QByteArray("abcd") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF" "a") << 3;
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFE" "a\0", 4) << 2;
    QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\0a", 4) << 2;
    // Begins with FF FE like UTF-16LE; the two zero bytes after it must give 4, while the UTF-16LE
    // row, followed by "a\0", must still give 2.
    QTest::newRow("utf-32le") << QByteArray("\xFF\xFE\0\0", 4) << 4;
    QTest::newRow("utf-32be") << QByteArray("\0\0\xFE\xFF", 4) << 4;
}

void TestPlatform::bomLength()
{
    QFETCH(QByteArray, head);
    QFETCH(int, length);
    QCOMPARE(CodePage::bomLength(head), length);
}

void TestPlatform::decimalSeparatorFollowsLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("ru_RU") << "ru_RU" << ",";
    QTest::newRow("de_DE") << "de_DE" << ",";
    QTest::newRow("en_US") << "en_US" << ".";
    QTest::newRow("C") << "C" << ".";
}

void TestPlatform::decimalSeparatorFollowsLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    // The hook replaces the system locale for regionalDecimalSeparator; each row expects the
    // separator of that one locale.
    setSystemLocaleSource([locale] { return QLocale(locale); });
    QCOMPARE(regionalDecimalSeparator(), separator);
    // With the hook cleared, the result must match whatever the real system locale says, and never
    // be empty.
    setSystemLocaleSource({});
    QCOMPARE(regionalDecimalSeparator(), QString(QLocale::system().decimalPoint()));
    QVERIFY(!regionalDecimalSeparator().isEmpty());
}

void TestPlatform::decimalSeparatorFromEnvironment_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcNumeric");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("separator");
    QTest::newRow("LC_ALL ru_RU") << "ru_RU.UTF-8" << "" << "" << ",";
    QTest::newRow("LC_ALL en_US") << "en_US.UTF-8" << "" << "" << ".";
    QTest::newRow("LC_ALL C") << "C" << "" << "" << ".";
    QTest::newRow("LC_NUMERIC de_DE, LANG en_US") << "" << "de_DE.UTF-8" << "en_US.UTF-8" << ",";
    QTest::newRow("LC_NUMERIC en_GB, LANG ru_RU") << "" << "en_GB.UTF-8" << "ru_RU.UTF-8" << ".";
}

void TestPlatform::decimalSeparatorFromEnvironment()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcNumeric);
    QFETCH(QString, lang);
    QFETCH(QString, separator);
    QMap<QString, QString> set;
    if (!lcAll.isEmpty())
        set.insert(QStringLiteral("LC_ALL"), lcAll);
    if (!lcNumeric.isEmpty())
        set.insert(QStringLiteral("LC_NUMERIC"), lcNumeric);
    if (!lang.isEmpty())
        set.insert(QStringLiteral("LANG"), lang);
    // All three variables are removed from the inherited environment first, so the test runner's
    // own locale cannot decide a row; then only the non-empty ones are set, and "LC_NUMERIC de_DE,
    // LANG en_US" expecting "," has LC_NUMERIC win over LANG.
    const QProcessEnvironment env =
        childEnvironment(set, {QStringLiteral("LC_ALL"), QStringLiteral("LC_NUMERIC"), QStringLiteral("LANG")});
    const QString output = runChild({QStringLiteral("--print-decimal-separator")}, env);
    QCOMPARE(output.trimmed(), QStringLiteral("separator[%1]").arg(separator));
}

void TestPlatform::textEditorOpensAbsoluteFileUrl()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // A relative path must resolve against the current folder, so the temporary folder is made
    // current and restored before the comparisons.
    QDir::setCurrent(dir.path());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QVERIFY(openInTextEditor(QStringLiteral("Dictionaries/names.txt")));
    QDir::setCurrent(previous);
    QCOMPARE(recorder.urls.size(), 1);
    QVERIFY(recorder.urls.first().isLocalFile());
    // The relative argument reaches the handler as an absolute local file under the folder that
    // was current.
    QCOMPARE(recorder.urls.first().toLocalFile(), QDir(dir.path()).filePath(QStringLiteral("Dictionaries/names.txt")));
}

void TestPlatform::textEditorPathIsDataOnly()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // Blanks, shell characters, quotes and the URL-special '#', '%' and '?' must all reach the
    // handler as part of one local path, unchanged.
    const QString path = QStringLiteral("/tmp/a b; $(touch x) & `y` 'q' \"r\" #%?.txt");
    QVERIFY(openInTextEditor(path));
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls.first().toLocalFile(), path);
}

void TestPlatform::textEditorLauncherReplaceable()
{
    QStringList seen;
    setTextEditorLauncher([&seen](const QString &p) {
        seen.append(p);
        return false;
    });
    // The launcher's own result is what openInTextEditor returns; here false.
    QVERIFY(!openInTextEditor(QStringLiteral("x.txt")));
    QCOMPARE(seen, QStringList{QStringLiteral("x.txt")});
}

void TestPlatform::showItemsMessageCarriesFileUrl()
{
    const QString path = QStringLiteral("/tmp/осциллограммы/C1 run.dat");
    const QDBusMessage call = FileManager::showItemsMessage(path);
    QCOMPARE(call.type(), QDBusMessage::MethodCallMessage);
    QCOMPARE(call.service(), QStringLiteral("org.freedesktop.FileManager1"));
    QCOMPARE(call.path(), QStringLiteral("/org/freedesktop/FileManager1"));
    QCOMPARE(call.interface(), QStringLiteral("org.freedesktop.FileManager1"));
    QCOMPARE(call.member(), QStringLiteral("ShowItems"));
    QCOMPARE(call.arguments().size(), 2);
    const QStringList uris = call.arguments().at(0).toStringList();
    QCOMPARE(uris.size(), 1);
    QCOMPARE(QUrl(uris.first()).toLocalFile(), path);
    // The startup id argument is an empty string.
    QCOMPARE(call.arguments().at(1).toString(), QString());
    // folderUrl points at the file's parent folder.
    QCOMPARE(FileManager::folderUrl(path).toLocalFile(), QStringLiteral("/tmp/осциллограммы"));
}

void TestPlatform::fileManagerLauncherReplaceable()
{
    QStringList seen;
    setFileManagerLauncher([&seen](const QString &p) {
        seen.append(p);
        return true;
    });
    QVERIFY(showInFileManager(QStringLiteral("/x/y.csd")));
    QCOMPARE(seen, QStringList{QStringLiteral("/x/y.csd")});
}

void TestPlatform::fileManagerWithoutBusOpensFolder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csd"));
    // With no session bus address the child has no file manager service to call, and the expected
    // output is a single openUrl of the folder and a true result.
    const QProcessEnvironment env = childEnvironment({}, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS")});
    const QString output = runChild({QStringLiteral("--show-in-file-manager"), file}, env);
    QCOMPARE(output, QStringLiteral("openUrl %1\nresult true\n")
                         .arg(QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded)));
}

void TestPlatform::fileManagerOnBusWithoutServiceOpensFolder()
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        QSKIP("dbus-daemon is not available");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csd"));
    // A bus with no owner of the file manager name must give the same folder fallback as no bus at
    // all.
    const QProcessEnvironment env = childEnvironment({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address}});
    const QString output = runChild({QStringLiteral("--show-in-file-manager"), file}, env);
    QCOMPARE(output, QStringLiteral("openUrl %1\nresult true\n")
                         .arg(QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded)));
}

void TestPlatform::fileManagerShowItemsOverDBus()
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        QSKIP("dbus-daemon is not available");
    FakeFileManager fake;
    {
        // The named connection stays open after the local handle leaves this block, until
        // disconnectFromBus below.
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-file-manager"));
        QVERIFY(connection.isConnected());
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    QTemporaryDir dir;
    // A blank, a semicolon and "$(x)" in the name: the file must reach the service as one URL,
    // unchanged.
    const QString file = dir.filePath(QStringLiteral("C1 run;$(x).csd"));
    const QProcessEnvironment env = childEnvironment({{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address}});
    const QString output = runChild({QStringLiteral("--show-in-file-manager"), file}, env);
    // Only after the child has finished, so the service was reachable for the whole call.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    // No openUrl line: the D-Bus call succeeded and no folder fallback ran.
    QCOMPARE(output, QStringLiteral("result true\n")); // no folder opened
    QCOMPARE(fake.calls.size(), 1);
    QCOMPARE(fake.calls.first().size(), 1);
    QCOMPARE(QUrl(fake.calls.first().first()).toLocalFile(), file);
    QCOMPARE(fake.startupIds.first(), QString());
}

int main(int argc, char *argv[])
{
    // Child modes are routed before App is built; the "--print-" prefix covers
    // "--print-decimal-separator".
    if (argc > 1 && qstrncmp(argv[1], "--print-", 8) == 0)
        return childMain(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--show-in-file-manager") == 0)
        return childMain(argc, argv);
    // The tests run inside App, with a Settings object parented to it.
    App app(argc, argv);
    app.settings = new Settings(&app);
    TestPlatform tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_platform.moc"
