/*
 * Tests the self-update from the window's update action down to the file swap. A local HTTP server
 * publishes a version file, a build and its signature. The tests check the message boxes the user
 * sees, the files left in the executable's folder and the executable's bytes and permissions.
 * Lower-level tests call formUpdateNames, UpdateSignature, swapExecutable and renameNoReplace
 * directly, often with an injected rename function that records, refuses or races the renames.
 * UpdateEnvironment test hooks set each case's conditions. init must run before every test to
 * rebuild the fixture and reinstall the public key, and cleanup tears the fixture down after it.
 */
#include "testapp.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "data/settings.h"
#include "plot/mainwindow.h"
#include "update/executableswap.h"
#include "update/signature.h"
#include "update/updateenvironment.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QtTest>

#include <cerrno>
#include <memory>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {
// Request paths as the server records them; several tests compare server->requested against these
// to prove which files were fetched and in what order.
const QByteArray versionUrlPath = UpdatePaths::version;
const QByteArray executableUrlPath = UpdatePaths::executable;
const QByteArray signatureUrlPath = UpdatePaths::signature;
// A box as titlesAndTexts renders it, "title|text". The text ends in a newline, so tests append
// the executable's path to get the full expected entry.
const QString restartNotice = QStringLiteral("Информация|Пожалуйста, перезапустите приложение для завершения обновления\n");
// The final warning of a failed update; %1 is the error code, and the tests expect 1 for failures
// before the swap and 2 then 3 when no set-aside name can be had.
const QString failure = QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: %1");

// The folder carries the append-only attribute (chattr +a) while the guard lives,
// where the machine allows it: root, on a file system that knows the attribute.
class AppendOnlyFolder
{
public:
    explicit AppendOnlyFolder(const QString &path) : folder(path) { active = setAttribute(true); }
    // Clears the attribute only when the constructor managed to set it, so a failed set leaves the
    // folder's flags alone.
    ~AppendOnlyFolder()
    {
        if (active)
            setAttribute(false);
    }
    // Read by the test right after construction to decide whether to skip.
    bool active = false;

private:
    // Returns true only if the directory opens and both the read and the write of its inode flags
    // succeed; the handle is closed on every path after a successful open.
    bool setAttribute(bool on) const
    {
#if defined(Q_OS_LINUX)
        // O_DIRECTORY makes the open fail unless the path is a directory, and O_CLOEXEC keeps the
        // descriptor out of any child process.
        const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0)
            return false;
        int flags = 0;
        // The current flags are read first so that only the append-only bit changes. Other
        // attributes on the folder survive both the set and the clear.
        bool done = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        // Skipped through && when the read failed, so garbage flags are never written back.
        done = done && ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(handle);
        return done;
#else
        // Elsewhere the attribute is never set, so active stays false and the test that needs it
        // skips.
        Q_UNUSED(on)
        return false;
#endif
    }
    QString folder;
};
} // namespace

// The self-update: download beside the running executable, signature check, the
// swap of the two files, and every way it can fail without harming the program.
class TestSelfUpdate : public QObject, private UpdateWindowFixture
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once, then init and cleanup around every test slot and every data
    // row. Each *_data slot supplies the rows of the test slot with the same name.
    void initTestCase();
    void init();
    void cleanup();

    void names_data();
    void names();
    void signatureVerifies();
    void installsASignedBuildAndKeepsThePreviousOne();
    void withoutContentLengthTheDownloadStillInstalls();
    void failedDownloadsLeaveTheExecutable_data();
    void failedDownloadsLeaveTheExecutable();
    void noFreeSetAsideNameReportsCodesTwoAndThree();
    void moveInFailureMovesThePreviousBuildBack();
    void swapTakesOnlyTheDownloadedFile_data();
    void swapTakesOnlyTheDownloadedFile();
    void takenSetAsideNamesAreSkippedNeverWrittenThrough_data();
    void takenSetAsideNamesAreSkippedNeverWrittenThrough();
    void renamesNeitherCopyNorOverwrite_data();
    void renamesNeitherCopyNorOverwrite();
    void updateWhereRenamesTakeNoFlags_data();
    void updateWhereRenamesTakeNoFlags();
    void fileSwappedInAtTheMoveInGoesBackOut();
    void cancelWritesNothingAndShowsNothing_data();
    void cancelWritesNothingAndShowsNothing();
    void refusedWithoutAKeyOrInsideAHost_data();
    void refusedWithoutAKeyOrInsideAHost();
    void refusalsNameTheFileAndTheReason_data();
    void refusalsNameTheFileAndTheReason();
    void folderAtTheNewFilesPathIsNamed();

private:
    // The signature of the build as the given version.
    QByteArray sign(const QByteArray &build, const QString &version = QStringLiteral("1.1.34")) const
    {
        // The signature binds the version, so a different version here yields a signature that
        // fails for a build offered as 1.1.34.
        return signBuild(*work, build, version, secretKey);
    }
    // The server offers 1.1.34: the version file, the build and its signature.
    void publish(const QByteArray &build) { publishBuild(server.get(), *work, "1.1.34", build, "1.1.34", secretKey); }
    // Calls the window's update slot by name, synchronously, in this thread, so every box and file
    // change has happened when it returns. QVERIFY fails if no such slot exists.
    void runUpdate()
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "on_actionRunUpdate_triggered", Qt::DirectConnection));
    }
    // Generated once for the run. init installs it again before each test, so a key replaced by
    // one test does not carry over into the next.
    QByteArray publicKey;
    QByteArray secretKey;
};

void TestSelfUpdate::initTestCase()
{
    // Requests to the local server must not go through a proxy configured on the machine.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(makeKeyPair(&publicKey, &secretKey));
}

void TestSelfUpdate::init()
{
    // The fixture's setUp builds the folder with the old build and the window. A failure here
    // stops the test before anything else runs.
    QVERIFY(setUp());
    UpdateEnvironment::setPublicKeyForTests(publicKey);
    // Gives the executable a known mode, owner rwx and group rx, so tests can compare the
    // installed file's permissions with exactly this value.
    QVERIFY(QFile::setPermissions(path("vorantix"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadGroup | QFile::ExeGroup));
}

void TestSelfUpdate::cleanup()
{
    QVERIFY(tearDown());
}

void TestSelfUpdate::names_data()
{
    // executable is the running file; the other columns are the names formUpdateNames must derive
    // from it, the server name and the running version 1.1.33.
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("newFile");
    QTest::addColumn<QString>("firstSetAside");
    QTest::addColumn<QString>("seventhSetAside");
    // For /d/VorantixS.exe the suffix .exe is carried onto the URL and goes after the inserted
    // part. The new file becomes /d/VorantixS.new.exe, set-aside index 0 becomes .old_1.1.33.exe,
    // and index 7 adds " (7)" before the suffix.
    QTest::newRow("with a suffix") << "/d/VorantixS.exe" << "http://h/f/VorantixS_64.exe" << "/d/VorantixS.new.exe"
                                   << "/d/VorantixS.old_1.1.33.exe" << "/d/VorantixS.old_1.1.33 (7).exe";
    // Only the last dot starts the suffix: a.b stays the base name.
    QTest::newRow("several dots") << "/d/a.b.exe" << "http://h/f/VorantixS_64.exe" << "/d/a.b.new.exe"
                                  << "/d/a.b.old_1.1.33.exe" << "/d/a.b.old_1.1.33 (7).exe";
    // Without a suffix nothing is appended, to the URL or to the derived names.
    QTest::newRow("no suffix") << "/d/vorantix" << "http://h/f/VorantixS_64" << "/d/vorantix.new"
                               << "/d/vorantix.old_1.1.33" << "/d/vorantix.old_1.1.33 (7)";
    // Percent markers in the path come out literally, so the names must not be built by
    // substituting into the path itself.
    QTest::newRow("markers in names stay") << "/d%1/v%2" << "http://h/f/VorantixS_64" << "/d%1/v%2.new"
                                           << "/d%1/v%2.old_1.1.33" << "/d%1/v%2.old_1.1.33 (7)";
}

void TestSelfUpdate::names()
{
    QFETCH(QString, executable);
    QFETCH(QString, url);
    QFETCH(QString, newFile);
    QFETCH(QString, firstSetAside);
    QFETCH(QString, seventhSetAside);
    // The base URL ends in a slash; the download URL is the server name, plus the executable's
    // suffix, resolved against it.
    const UpdateNames names =
        formUpdateNames(executable, QStringLiteral("VorantixS_64"), QStringLiteral("1.1.33"), QUrl("http://h/f/"));
    QCOMPARE(names.downloadUrl.toString(), url);
    QCOMPARE(names.newFile, newFile);
    QCOMPARE(names.executable, executable);
    QCOMPARE(names.setAside(0), firstSetAside);
    QCOMPARE(names.setAside(7), seventhSetAside);
}

void TestSelfUpdate::signatureVerifies()
{
    // The signature covers the version, the file's name on the server and every
    // byte of the file.
    const QString v = QStringLiteral("1.1.34");
    const QString name = QStringLiteral("VorantixS_64");
    const QString file = work->write(QStringLiteral("build.bin"), "new build");
    const QByteArray signature = UpdateSignature::signFile(v, name, file, secretKey);
    QCOMPARE(signature.size(), UpdateSignature::signatureBytes);
    QVERIFY(UpdateSignature::verifyFile(v, name, file, signature, publicKey));
    // 1.1.3 is a prefix of 1.1.34 and still fails, so the version is compared in full, not by its
    // start.
    QVERIFY(!UpdateSignature::verifyFile(QStringLiteral("1.1.35"), name, file, signature, publicKey));
    QVERIFY(!UpdateSignature::verifyFile(QStringLiteral("1.1.3"), name, file, signature, publicKey));
    // The name with a suffix and a name one character short both fail, so the name too must match
    // exactly.
    QVERIFY(!UpdateSignature::verifyFile(v, QStringLiteral("VorantixS_64.exe"), file, signature, publicKey));
    QVERIFY(!UpdateSignature::verifyFile(v, QStringLiteral("VorantixS_6"), file, signature, publicKey));
    // Differs from the signed content only in the case of the last byte.
    const QString other = work->write(QStringLiteral("other.bin"), "new builD");
    QVERIFY(!UpdateSignature::verifyFile(v, name, other, signature, publicKey));
    QByteArray flipped = signature;
    // A single flipped bit in byte 10 of the signature must invalidate it.
    flipped[10] = char(flipped[10] ^ 1);
    QVERIFY(!UpdateSignature::verifyFile(v, name, file, flipped, publicKey));
    // One byte short of the 64 a signature has.
    QVERIFY(!UpdateSignature::verifyFile(v, name, file, signature.left(63), publicKey));
    // A key of the right size that is not the pair's public key fails, and so does an empty key.
    QVERIFY(!UpdateSignature::verifyFile(v, name, file, signature, QByteArray(32, '\0')));
    QVERIFY(!UpdateSignature::verifyFile(v, name, file, signature, QByteArray()));
    // A file that cannot be read fails verification instead of passing.
    QVERIFY(!UpdateSignature::verifyFile(v, name, work->filePath("missing"), signature, publicKey));

    // Version and name end at a line end each; one inside either would let the
    // same message be read as another, so nothing is signed with one.
    QVERIFY(UpdateSignature::signFile(v, QStringLiteral("a\nb"), file, secretKey).isEmpty());
    QVERIFY(UpdateSignature::signFile(QStringLiteral("1.1.34\nVorantixS_64"), QStringLiteral("x"), file, secretKey)
                .isEmpty());
    // An empty name is refused as well, so there is always something between the two line ends.
    QVERIFY(UpdateSignature::signFile(v, QString(), file, secretKey).isEmpty());
}

void TestSelfUpdate::installsASignedBuildAndKeepsThePreviousOne()
{
    // Recorded before the update so the installed file can be checked to have taken over the old
    // file's permissions.
    const QFile::Permissions permissions = QFile::permissions(path("vorantix"));
    publish(elfBuild("new build 1"));
    answerEveryBox();
    runUpdate();
    QCOMPARE(titlesAndTexts(seen), QStringList{restartNotice + path("vorantix")});
    QCOMPARE(TestWorkDir::read(path("vorantix")), elfBuild("new build 1"));
    QCOMPARE(QFile::permissions(path("vorantix")), permissions);
    QCOMPARE(TestWorkDir::read(path("vorantix.old_1.1.33")), oldBuild());
    QCOMPARE(folderFiles(), (QStringList{"vorantix", "vorantix.old_1.1.33"}));
    // The signature is fetched only after the build, and nothing else is requested.
    QCOMPARE(server->requested, (QList<QByteArray>{versionUrlPath, executableUrlPath, signatureUrlPath}));

    // A second update of the same version without a restart: the name is taken.
    seen.clear();
    publish(elfBuild("new build 2"));
    answerEveryBox();
    runUpdate();
    QCOMPARE(titlesAndTexts(seen), QStringList{restartNotice + path("vorantix")});
    QCOMPARE(TestWorkDir::read(path("vorantix")), elfBuild("new build 2"));
    QCOMPARE(TestWorkDir::read(path("vorantix.old_1.1.33 (1)")), elfBuild("new build 1"));
    QCOMPARE(TestWorkDir::read(path("vorantix.old_1.1.33")), oldBuild());
    QCOMPARE(folderFiles(), (QStringList{"vorantix", "vorantix.old_1.1.33", "vorantix.old_1.1.33 (1)"}));
}

void TestSelfUpdate::withoutContentLengthTheDownloadStillInstalls()
{
    // 200000 bytes, large enough that the body arrives in more than one piece.
    const QByteArray build = elfBuild(QByteArray(200000, 'n'));
    TestHttpServer::Reply reply;
    reply.body = build;
    // No Content-Length header is sent, so the download has no announced size and must read until
    // the reply ends.
    reply.length = TestHttpServer::Reply::Missing;
    server->route(executableUrlPath, reply);
    server->file(signatureUrlPath, sign(build));
    server->file(versionUrlPath, "1.1.34\n");
    answerEveryBox();
    runUpdate();
    QCOMPARE(titlesAndTexts(seen), QStringList{restartNotice + path("vorantix")});
    QCOMPARE(TestWorkDir::read(path("vorantix")), build);
}

void TestSelfUpdate::failedDownloadsLeaveTheExecutable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("titles");
    // downloadError means a download-error box followed by the code-1 warning; codeOne means the
    // warning alone.
    const QStringList downloadError{"Ошибка загрузки", "Предупреждение"};
    const QStringList codeOne{"Предупреждение"};
    QTest::newRow("404") << "404" << downloadError;
    QTest::newRow("redirect is not followed") << "redirect" << downloadError;
    QTest::newRow("truncated body") << "truncated" << downloadError;
    // The reply ends at the announced length; the cut file fails its signature.
    QTest::newRow("body longer than announced") << "overlong" << codeOne;
    QTest::newRow("bad signature") << "bad signature" << codeOne;
    QTest::newRow("signature of another build") << "other build" << codeOne;
    QTest::newRow("no signature on the server") << "no signature" << codeOne;
    // An old signed build offered as the newer version: its signature names the old one.
    QTest::newRow("signed as an older version") << "older signature" << codeOne;
    QTest::newRow("signature longer than 64 bytes") << "long signature" << codeOne;
    // The old build with its own signature, offered under its own version: not newer.
    QTest::newRow("server offers an older build") << "older build" << codeOne;
    QTest::newRow("signature behind a redirect") << "signature redirect" << codeOne;
}

void TestSelfUpdate::failedDownloadsLeaveTheExecutable()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, titles);
    const QByteArray build = elfBuild("new build");
    TestHttpServer::Reply reply;
    reply.body = build;
    server->file(versionUrlPath, "1.1.34\n");
    // No route is registered for the executable, so the server answers its request with 404.
    if (kind == QLatin1String("404")) {
        server->file(signatureUrlPath, sign(build));
    } else if (kind == QLatin1String("redirect")) {
        // The executable's path answers with a redirect; the check below that /elsewhere was never
        // requested proves redirects are not followed.
        server->redirect(executableUrlPath, "/elsewhere");
        server->file("/elsewhere", build);
        server->file(signatureUrlPath, sign(build));
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("overlong")) {
        reply.length = TestHttpServer::Reply::Declared;
        // For a build of N bytes, truncated announces N+100 and sends N, so the reply ends short.
        // Overlong announces N-3, so the received file lacks the last 3 bytes and its signature
        // fails.
        reply.declaredLength = kind == QLatin1String("truncated") ? build.size() + 100 : build.size() - 3;
        server->route(executableUrlPath, reply);
        server->file(signatureUrlPath, sign(build));
    } else if (kind == QLatin1String("bad signature")) {
        QByteArray signature = sign(build);
        // Flipping bit 0x40 of the first byte keeps the length at 64 but breaks the signature.
        signature[0] = char(signature[0] ^ 0x40);
        server->file(executableUrlPath, build);
        server->file(signatureUrlPath, signature);
    } else if (kind == QLatin1String("other build")) {
        server->file(executableUrlPath, build);
        server->file(signatureUrlPath, sign(elfBuild("another build")));
    } else if (kind == QLatin1String("no signature")) {
        server->file(executableUrlPath, build);
    } else if (kind == QLatin1String("older signature")) {
        server->file(executableUrlPath, build);
        server->file(signatureUrlPath, sign(build, QStringLiteral("1.1.32")));
    } else if (kind == QLatin1String("long signature")) {
        server->file(executableUrlPath, build);
        // 65 bytes.
        server->file(signatureUrlPath, sign(build) + "x");
    } else if (kind == QLatin1String("older build")) {
        // A correctly signed build offered as 1.1.32. It is not newer than the running 1.1.33, so
        // the update stops after the version file and never requests the executable.
        publishBuild(server.get(), *work, "1.1.32", build, QStringLiteral("1.1.32"), secretKey);
    } else if (kind == QLatin1String("signature redirect")) {
        server->file(executableUrlPath, build);
        server->redirect(signatureUrlPath, "/sig");
        server->file("/sig", sign(build));
    }
    answerEveryBox();
    runUpdate();

    QStringList seenTitles;
    for (const SeenBox &box : seen)
        seenTitles.append(box.title);
    // The titles must match in number and order, so no extra box may appear.
    QCOMPARE(seenTitles, titles);
    if (titles.size() == 2)
        QVERIFY(seen.first().text.startsWith(QStringLiteral("Не удалось загрузить файл обновления.\n")));
    // Every failure is told in the user's words and names what failed.
    for (const SeenBox &box : seen) {
        const QString shown = box.text + QLatin1Char('\n') + box.informative;
        // Words of the network layer's English errors must not reach the user; each box is checked
        // with its informative text.
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("\\b(Failed|Server|Redirect|Incomplete|"
                                                                   "Connection|Error)\\b"))),
                 qPrintable(shown));
    }
    // What was not received is named by its address.
    const bool signatureMissing = kind == QLatin1String("no signature") || kind == QLatin1String("long signature")
        || kind == QLatin1String("signature redirect");
    if (titles.size() == 2 || signatureMissing)
        QVERIFY2(seen.first().text.contains(server->base()) || seen.first().informative.contains(server->base()),
                 qPrintable(seen.first().text + QLatin1Char('\n') + seen.first().informative));
    // Every row ends with the code-1 warning, whatever came before it.
    QCOMPARE(titlesAndTexts(seen).last(), failure.arg(1));
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    // folderFiles must hold the executable alone: the partial or rejected download is removed.
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
    QVERIFY(!server->requested.contains("/elsewhere"));
    // The executable is requested in every row except "older build", where the version check stops
    // first.
    QCOMPARE(server->requested.contains(executableUrlPath), kind != QLatin1String("older build"));
}

void TestSelfUpdate::noFreeSetAsideNameReportsCodesTwoAndThree()
{
    // Takes the plain set-aside name and (1) through (99), 100 names in all. The update fails, so
    // the search gives up before (100).
    work->write(QStringLiteral("bin/vorantix.old_1.1.33"), "taken");
    for (int n = 1; n <= 99; ++n)
        work->write(QStringLiteral("bin/vorantix.old_1.1.33 (%1)").arg(n), "taken");
    publish(elfBuild("new build"));
    answerEveryBox();
    // The debug message is required. Qt Test fails the test if it is not emitted, and it stops it
    // from reaching the log.
    QTest::ignoreMessage(QtDebugMsg, "Error renaming old file.");
    runUpdate();
    QCOMPARE(titlesAndTexts(seen), (QStringList{failure.arg(2), failure.arg(3)}));
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    QVERIFY(!QFile::exists(path("vorantix.new")));
    // The executable plus the 100 taken names: nothing was added, and the new file was removed.
    QCOMPARE(folderFiles().size(), 101);
}

void TestSelfUpdate::moveInFailureMovesThePreviousBuildBack()
{
    // The handle of this open file stands in for the download that the swap checks against.
    QFile downloaded(work->write(QStringLiteral("bin/vorantix.new"), "new build"));
    QVERIFY(downloaded.open(QIODevice::ReadWrite));
    // No URL is needed because swapExecutable only renames.
    const UpdateNames names =
        formUpdateNames(path("vorantix"), QStringLiteral("VorantixS_64"), QStringLiteral("1.1.33"), QUrl());
    QStringList renames;
    // Records every rename, refuses only the move of the new file into place and passes all others
    // to the real no-replace rename.
    const RenameFunction failMoveIn = [&](const QString &from, const QString &to, QString *why) {
        renames.append(QFileInfo(from).fileName() + QStringLiteral(" -> ") + QFileInfo(to).fileName());
        if (from == names.newFile) {
            *why = QStringLiteral("refused");
            return false;
        }
        return renameNoReplace(from, to, why);
    };
    QTest::ignoreMessage(QtDebugMsg, "Error renaming new file.");
    const SwapResult result = swapExecutable(names, downloaded.handle(), failMoveIn);
    QCOMPARE(result.outcome, SwapResult::MoveInFailed);
    QVERIFY(result.restored);
    // The reason names both paths in native separators, followed by the refusing function's own
    // words.
    QCOMPARE(result.reason, QStringLiteral("Не удалось переименовать %1 в %2: refused")
                                .arg(QDir::toNativeSeparators(path("vorantix.new")),
                                     QDir::toNativeSeparators(path("vorantix"))));
    // Set aside, failed move-in, then the previous build moved back under the executable's name.
    QCOMPARE(renames, (QStringList{"vorantix -> vorantix.old_1.1.33", "vorantix.new -> vorantix",
                                   "vorantix.old_1.1.33 -> vorantix"}));
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    // After the move back no backup remains; the executable holds the old bytes again.
    QVERIFY(!QFile::exists(path("vorantix.old_1.1.33")));
}

void TestSelfUpdate::swapTakesOnlyTheDownloadedFile_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("a link in its place") << "link";
    QTest::newRow("another file in its place") << "file";
    QTest::newRow("nothing in its place") << "none";
}

void TestSelfUpdate::swapTakesOnlyTheDownloadedFile()
{
    // The file was downloaded and checked through its handle; then something else
    // came to its path.
    QFile downloaded(work->write(QStringLiteral("bin/vorantix.new"), "checked build"));
    QVERIFY(downloaded.open(QIODevice::ReadWrite));
    QFETCH(QString, replacement);
    const QString outside = work->write(QStringLiteral("outside"), "owned by someone else");
    // The downloaded file's name is freed while its handle stays open. For "none" the path is left
    // empty.
    QVERIFY(QFile::remove(path("vorantix.new")));
    if (replacement == QLatin1String("link"))
        QVERIFY(QFile::link(outside, path("vorantix.new")));
    else if (replacement == QLatin1String("file"))
        work->write(QStringLiteral("bin/vorantix.new"), "another build");
    const UpdateNames names =
        formUpdateNames(path("vorantix"), QStringLiteral("VorantixS_64"), QStringLiteral("1.1.33"), QUrl());
    int renames = 0;
    // Counts renames so the test can prove none was tried.
    const RenameFunction counted = [&](const QString &from, const QString &to, QString *why) {
        ++renames;
        return renameNoReplace(from, to, why);
    };
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^The new file is not the one downloaded:"));
    // The path no longer leads to the file behind the handle, so the swap stops with
    // NotTheDownload before renaming anything.
    QCOMPARE(swapExecutable(names, downloaded.handle(), counted).outcome, SwapResult::NotTheDownload);
    QCOMPARE(renames, 0);
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    QVERIFY(!QFileInfo(path("vorantix")).isSymLink());
    // Neither the content nor the owner's execute bit of the linked file changed, so nothing was
    // written or chmod-ed through the link.
    QCOMPARE(TestWorkDir::read(outside), QByteArray("owned by someone else"));
    QCOMPARE(QFileInfo(outside).permissions() & QFile::ExeOwner, QFile::Permissions());
}

// What lies at a name that the update must not take: made at the path, and checked
// to be as it was afterwards (a link still the same link, its target untouched).
struct Occupant {
    // kind selects how the name is occupied; path is the occupied name.
    QString kind;
    QString path;
    // Set only for links. Empty target is what marks the plain-file kind in changed().
    QString target;
    // Expected bytes of the plain file, or of the outside link's target.
    QByteArray targetBytes;
    // Recorded only for link targets other than the executable.
    QFile::Permissions targetPermissions;

    // The link targets are made under "elsewhere", outside the executable's folder; executable is
    // the target for the link to the executable.
    static Occupant make(const TestWorkDir &work, const QString &kind, const QString &path,
                         const QString &executable)
    {
        Occupant o;
        o.kind = kind;
        o.path = path;
        if (kind == QLatin1String("dangling link")) {
            // In a folder that exists: a file could be made there through the link.
            QDir().mkpath(work.filePath(QStringLiteral("elsewhere")));
            o.target = work.filePath(QStringLiteral("elsewhere/none"));
            QFile::link(o.target, path);
        } else if (kind == QLatin1String("link to a file outside")) {
            o.targetBytes = "owned by someone else";
            o.target = work.write(QStringLiteral("elsewhere/theirs"), o.targetBytes);
            // Owner read and write only, so any permission change made through the link shows as a
            // difference.
            QFile::setPermissions(o.target, QFile::ReadOwner | QFile::WriteOwner);
            QFile::link(o.target, path);
        } else if (kind == QLatin1String("link to the executable")) {
            o.target = executable;
            QFile::link(o.target, path);
        } else if (kind == QLatin1String("folder")) {
            QDir().mkpath(path);
        } else {
            o.targetBytes = "a file of its own";
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(o.targetBytes);
        }
        // The executable is expected to change during the update, so its permissions are not part
        // of what must stay.
        if (!o.target.isEmpty() && o.kind != QLatin1String("link to the executable"))
            o.targetPermissions = QFile::permissions(o.target);
        return o;
    }

    // Empty when all is as it was made, else what changed.
    QString changed() const
    {
        // Checks in order: a folder must still be an empty real directory, and a plain file must
        // still hold its bytes. A link must still point at the same target; a dangling target must
        // still not exist, and an outside target must keep its bytes and permissions.
        const QFileInfo at(path);
        if (kind == QLatin1String("folder"))
            return at.isDir() && !at.isSymLink() && QDir(path).isEmpty() ? QString() : QStringLiteral("the folder");
        if (target.isEmpty())
            return at.isFile() && TestWorkDir::read(path) == targetBytes ? QString() : QStringLiteral("the file");
        if (!at.isSymLink() || at.symLinkTarget() != target)
            return QStringLiteral("the link");
        if (kind == QLatin1String("dangling link"))
            return QFileInfo::exists(target) ? QStringLiteral("the link's target was made") : QString();
        if (kind == QLatin1String("link to a file outside")
            && (TestWorkDir::read(target) != targetBytes || QFile::permissions(target) != targetPermissions))
            return QStringLiteral("the link's target");
        return QString();
    }
};

void TestSelfUpdate::takenSetAsideNamesAreSkippedNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to nothing") << "dangling link";
    QTest::newRow("a link to a file outside the folder") << "link to a file outside";
    QTest::newRow("a link to the executable") << "link to the executable";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a file") << "file";
}

void TestSelfUpdate::takenSetAsideNamesAreSkippedNeverWrittenThrough()
{
    QFETCH(QString, kind);
    const QFile::Permissions permissions = QFile::permissions(path("vorantix"));
    // The occupant sits at the first set-aside name, the one the update would try first.
    const Occupant occupant = Occupant::make(*work, kind, path("vorantix.old_1.1.33"), path("vorantix"));
    // Confirms the occupant was actually made before the update runs.
    QVERIFY(occupant.changed().isEmpty());
    publish(elfBuild("new build"));
    answerEveryBox();
    runUpdate();

    // The taken name is passed over as a file there would be: the next one holds the
    // previous build, and the executable is the download with the old rights.
    QCOMPARE(titlesAndTexts(seen), QStringList{restartNotice + path("vorantix")});
    QVERIFY(!QFileInfo(path("vorantix")).isSymLink());
    QCOMPARE(TestWorkDir::read(path("vorantix")), elfBuild("new build"));
    QCOMPARE(QFile::permissions(path("vorantix")), permissions);
    QCOMPARE(TestWorkDir::read(path("vorantix.old_1.1.33 (1)")), oldBuild());
    QVERIFY2(occupant.changed().isEmpty(), qPrintable(occupant.changed()));
    // No new file is left behind once the update succeeds.
    QVERIFY(!QFileInfo::exists(path("vorantix.new")));
}

void TestSelfUpdate::renamesNeitherCopyNorOverwrite_data()
{
    QTest::addColumn<QString>("kind");
    // As on the NFS client, 9p and FUSE without rename2: the hard link takes over.
    QTest::addColumn<bool>("flagsRefused");
    // Each occupant is tried twice: with the system's no-replace rename, and with flags refused so
    // the hard-link path is used.
    for (const bool flagsRefused : {false, true}) {
        const char *how = flagsRefused ? ", renames refuse flags" : "";
        QTest::addRow("a link to nothing%s", how) << "dangling link" << flagsRefused;
        QTest::addRow("a link to a file outside the folder%s", how) << "link to a file outside" << flagsRefused;
        QTest::addRow("a link to the executable%s", how) << "link to the executable" << flagsRefused;
        QTest::addRow("a folder%s", how) << "folder" << flagsRefused;
        QTest::addRow("a file%s", how) << "file" << flagsRefused;
    }
}

void TestSelfUpdate::renamesNeitherCopyNorOverwrite()
{
    // Where the system's rename refuses a taken name, nothing is copied in its place
    // and the original stays.
    QFETCH(QString, kind);
    QFETCH(bool, flagsRefused);
    // Simulates a file system whose rename accepts no flags.
    UpdateEnvironment::setRenameFlagsRefusedForTests(flagsRefused);
    const QString source = work->write(QStringLiteral("bin/source"), "the source");
    const Occupant occupant = Occupant::make(*work, kind, path("taken"), source);
    QString why;
    // Renaming onto any occupied name must fail and give a reason.
    QVERIFY(!renameNoReplace(source, path("taken"), &why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(TestWorkDir::read(source), QByteArray("the source"));
    QVERIFY2(occupant.changed().isEmpty(), qPrintable(occupant.changed()));

    // Onto a free name the rename succeeds and the source is gone, so the file was moved, not
    // copied.
    QVERIFY(renameNoReplace(source, path("free"), &why));
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(TestWorkDir::read(path("free")), QByteArray("the source"));
}

void TestSelfUpdate::updateWhereRenamesTakeNoFlags_data()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<bool>("oldNameRemovable");
    QTest::addColumn<bool>("linkRemovable");
    // Only this row installs: links can be made and the old name removed.
    QTest::newRow("hard links made") << true << true << true;
    // A file system with neither: no way to rename that never replaces.
    QTest::newRow("no hard links either") << false << true << true;
    // The link is made, but the executable's name cannot be removed, as in a
    // sticky folder where the executable belongs to another user, or an
    // append-only folder; the link, the same file, is removed again when it can be.
    QTest::newRow("old name stays, link removed again") << true << false << true;
    QTest::newRow("old name stays, link left") << true << false << false;
}

void TestSelfUpdate::updateWhereRenamesTakeNoFlags()
{
    QFETCH(bool, hardLinks);
    QFETCH(bool, oldNameRemovable);
    QFETCH(bool, linkRemovable);
    // Every row takes the hard-link path instead of a flagged rename.
    UpdateEnvironment::setRenameFlagsRefusedForTests(true);
    UpdateEnvironment::setHardLinksRefusedForTests(!hardLinks);
    // The first argument refuses removal of the executable's old name and the second removal of
    // the link made at the set-aside name.
    UpdateEnvironment::setLinkedNameRemovalRefusedForTests(!oldNameRemovable, !linkRemovable);
    const QFile::Permissions permissions = QFile::permissions(path("vorantix"));
    publish(elfBuild("new build"));
    answerEveryBox();
    // With hard links and a removable old name the update works as usual: new build in place, old
    // one set aside.
    if (hardLinks && oldNameRemovable) {
        runUpdate();
        QCOMPARE(titlesAndTexts(seen), QStringList{restartNotice + path("vorantix")});
        QCOMPARE(TestWorkDir::read(path("vorantix")), elfBuild("new build"));
        QCOMPARE(QFile::permissions(path("vorantix")), permissions);
        QCOMPARE(TestWorkDir::read(path("vorantix.old_1.1.33")), oldBuild());
        QCOMPARE(folderFiles(), (QStringList{"vorantix", "vorantix.old_1.1.33"}));
        return;
    }
    QTest::ignoreMessage(QtDebugMsg, "Error renaming old file.");
    runUpdate();
    // Said once, for the first name: no other name fares better.
    QCOMPARE(titlesAndTexts(seen), (QStringList{failure.arg(2), failure.arg(3)}));
    // The system's text for EINVAL is expected as the reason the flagged rename was refused.
    const QString invalid = qt_error_string(EINVAL);
    const QString executable = QDir::toNativeSeparators(path("vorantix"));
    const QString setAside = QDir::toNativeSeparators(path("vorantix.old_1.1.33"));
    // Names the executable, the set-aside path and the folder, and says that the file system
    // cannot rename without replacing another file.
    const QString start = QStringLiteral("Не удалось переименовать %1 в %2: файловая система папки %3 не "
                                         "переименовывает файл без замены другого (%4)")
                              .arg(executable, setAside, QDir::toNativeSeparators(folder), invalid);
    QStringList left{"vorantix"};
    if (!hardLinks) {
        // Without hard links the second reason carries the same EINVAL text.
        QCOMPARE(seen.first().informative, start + QStringLiteral(" и не делает жёстких ссылок (%1)").arg(invalid));
    } else {
        // The step that failed and its reason, and the link: removed, or left and named.
        const QString notADirectory = qt_error_string(ENOTDIR);
        QString expected = start
            + QStringLiteral("; жёсткая ссылка %1 на файл сделана, но прежнее имя %2 удалить не удалось (%3)")
                  .arg(setAside, executable, notADirectory);
        if (linkRemovable) {
            expected += QStringLiteral(", и ссылка %1 удалена").arg(setAside);
        } else {
            expected += QStringLiteral(", а ссылку %1 удалить тоже не удалось (%2): она осталась в папке")
                            .arg(setAside, notADirectory);
            // The link left at the set-aside name is the same file as the executable, so it holds
            // the old build and counts among the folder's files.
            left << "vorantix.old_1.1.33";
            QCOMPARE(TestWorkDir::read(path("vorantix.old_1.1.33")), oldBuild());
        }
        QCOMPARE(seen.first().informative, expected);
    }
    // In every failing row the executable keeps its old bytes and permissions.
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    QCOMPARE(QFile::permissions(path("vorantix")), permissions);
    QCOMPARE(folderFiles(), left);
}

void TestSelfUpdate::fileSwappedInAtTheMoveInGoesBackOut()
{
    // Another file comes to the new file's path after the check, just before the
    // move-in renames it by its path.
    QFile downloaded(work->write(QStringLiteral("bin/vorantix.new"), "checked build"));
    QVERIFY(downloaded.open(QIODevice::ReadWrite));
    const UpdateNames names =
        formUpdateNames(path("vorantix"), QStringLiteral("VorantixS_64"), QStringLiteral("1.1.33"), QUrl());
    // Replaces the new file just before the move-in, so the rename moves a different file into the
    // executable's name.
    const RenameFunction racing = [&](const QString &from, const QString &to, QString *why) {
        if (from == names.newFile && to == names.executable) {
            QFile::remove(names.newFile);
            work->write(QStringLiteral("bin/vorantix.new"), "another build");
        }
        return renameNoReplace(from, to, why);
    };
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^The file moved in is not the one downloaded:"));
    // The check after the move-in finds a file other than the handle's. It moves that file back
    // out to the new file's name and restores the previous build.
    const SwapResult result = swapExecutable(names, downloaded.handle(), racing);
    QCOMPARE(result.outcome, SwapResult::NotTheDownload);
    QVERIFY(result.restored);
    QVERIFY(result.reason.contains(QDir::toNativeSeparators(names.newFile)));
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    // The intruding file is back at its own path, untouched.
    QCOMPARE(TestWorkDir::read(path("vorantix.new")), QByteArray("another build"));
    QCOMPARE(folderFiles(), (QStringList{"vorantix", "vorantix.new"}));
}

void TestSelfUpdate::cancelWritesNothingAndShowsNothing_data()
{
    QTest::addColumn<bool>("staleNewFile");
    QTest::newRow("nothing before") << false;
    // Left by a program killed during its download: it goes as the download starts.
    QTest::newRow("a stale new file before") << true;
}

void TestSelfUpdate::cancelWritesNothingAndShowsNothing()
{
    QFETCH(bool, staleNewFile);
    // A leftover half download from an earlier run.
    if (staleNewFile)
        work->write(QStringLiteral("bin/vorantix.new"), "half a build");
    server->file(versionUrlPath, "1.1.34\n");
    server->silent(executableUrlPath);
    // The scripted user cancels the progress dialog while the executable's request is pending.
    script->cancelProgress();
    answerEveryBox();
    runUpdate();
    // A cancel shows no box at all, not even a failure.
    QVERIFY(seen.isEmpty());
    // The stale new file is gone as well, and nothing else was written.
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
}

void TestSelfUpdate::refusedWithoutAKeyOrInsideAHost_data()
{
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("reason");
    // An empty but non-null key is installed, while the null key of the hosted row leaves the test
    // key in place.
    QTest::newRow("no key built in") << false << QByteArray("") << "ключ издателя";
    QTest::newRow("key of the wrong size") << false << QByteArray(31, 'k') << "ключ издателя";
    QTest::newRow("window inside a host program") << true << QByteArray() << "внутри другой программы";
}

void TestSelfUpdate::refusedWithoutAKeyOrInsideAHost()
{
    QFETCH(bool, hosted);
    QFETCH(QByteArray, key);
    QFETCH(QString, reason);
    UpdateEnvironment::setHostedProcessForTests(hosted);
    // isNull, not isEmpty, separates "install an empty key" from "keep the valid one".
    if (!key.isNull())
        UpdateEnvironment::setPublicKeyForTests(key);
    // The build's content is irrelevant; the refusal comes before any request.
    publish("new build");
    answerEveryBox();
    runUpdate();
    QCOMPARE(titlesAndTexts(seen), QStringList{failure.arg(1)});
    QVERIFY(seen.first().informative.contains(reason));
    // Not even the version file is fetched.
    QVERIFY(server->requested.isEmpty());
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
}

void TestSelfUpdate::refusalsNameTheFileAndTheReason_data()
{
    QTest::addColumn<QString>("refusal");
    // The download could not take the executable's permissions (the system refused
    // the change itself): it is not moved in.
    QTest::newRow("permissions not set") << "mode";
    // As for a program installed for all users and run by another user: nothing is fetched.
    QTest::newRow("a folder without the right to write") << "folder";
    // Files can be made there but no name removed: the executable could not be set
    // aside, nor the download removed. Nothing is fetched.
    QTest::newRow("an append-only folder") << "append-only";
}

void TestSelfUpdate::refusalsNameTheFileAndTheReason()
{
    QFETCH(QString, refusal);
    const bool mode = refusal == QLatin1String("mode");
    const bool appendOnly = refusal == QLatin1String("append-only");
    // Held by a smart pointer so the attribute is cleared when the test returns, including through
    // QSKIP or a failed check.
    std::unique_ptr<AppendOnlyFolder> attribute;
    if (mode) {
        // The download is made, but copying the executable's mode onto it is refused.
        UpdateEnvironment::setModeCopyRefusedForTests(true);
    } else if (appendOnly) {
        // As on the file systems where the hard link stands in for the rename.
        UpdateEnvironment::setRenameFlagsRefusedForTests(true);
        attribute = std::make_unique<AppendOnlyFolder>(folder);
        if (!attribute->active)
            QSKIP("the append-only attribute cannot be set here (it needs root and a file system that has it)");
    } else {
        // Marks the folder as not writable for the update's checks.
        UpdateEnvironment::setReadOnlyFolderForTests(folder);
    }
    publish(elfBuild("new build"));
    answerEveryBox();
    runUpdate();
    QCOMPARE(titlesAndTexts(seen), QStringList{failure.arg(1)});
    // The read-only folder is expected to report the EROFS text. The append-only folder gets its
    // own explanation that files there cannot be removed or renamed.
    const QString folderReason = appendOnly ? QStringLiteral("папка только для добавления файлов (атрибут \"a\"): "
                                                             "файлы в ней нельзя удалять и переименовывать")
                                            : qt_error_string(EROFS);
    // The mode refusal names the new file and the executable and ends with the EBADF text; the
    // folder refusals name the folder and the reason on separate lines.
    const QString reason = mode ? QStringLiteral("Загруженному файлу %1 не удалось дать права доступа файла %2: %3")
                                      .arg(QDir::toNativeSeparators(path("vorantix.new")),
                                           QDir::toNativeSeparators(path("vorantix")), qt_error_string(EBADF))
                                : QStringLiteral("Для обновления нужно право записи в папку программы:\n")
            + QDir::toNativeSeparators(folder) + QLatin1Char('\n') + folderReason;
    QCOMPARE(seen.first().informative, reason);
    // Only the mode case fetches anything, because the folder refusals are found before the
    // download.
    QCOMPARE(server->requested.isEmpty(), !mode);
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
}

void TestSelfUpdate::folderAtTheNewFilesPathIsNamed()
{
    // A directory occupies the new file's name, so the download cannot create its file.
    QVERIFY(QDir().mkpath(path("vorantix.new")));
    publish(elfBuild("new build"));
    answerEveryBox();
    runUpdate();
    const QString created = QStringLiteral("Ошибка загрузки|Не удалось загрузить файл обновления.\n")
        + QStringLiteral("Не удалось создать файл ") + QDir::toNativeSeparators(path("vorantix.new"))
        + QStringLiteral(": по этому пути лежит папка");
    // The download error names the path and says a folder lies there, followed by the code-1
    // warning.
    QCOMPARE(titlesAndTexts(seen), (QStringList{created, failure.arg(1)}));
    QCOMPARE(TestWorkDir::read(path("vorantix")), oldBuild());
    // The folder is left in place; folderFiles does not list it, so only the executable appears.
    QVERIFY(QFileInfo(path("vorantix.new")).isDir());
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
}

VORANTIX_TEST_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
