#include "processmeter.h"
#include "testapp.h"
#include "testbounds.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "update/selfupdate.h"
#include "update/signature.h"
#include "update/syncfetch.h"
#include "update/updateenvironment.h"
#include "update/versioncheck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>

#include <elf.h>
#include <link.h>

namespace {

// The ELF structures of this build, which the head of the test program's own file
// (elfBuild) is made of.
using FileHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// The program header of the given type in an ELF build, or -1.
int programHeaderOffset(const QByteArray &elf, quint32 type)
{
    FileHeader header;
    std::memcpy(&header, elf.constData(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        const int at = int(header.e_phoff) + i * int(sizeof(ProgramHeader));
        ProgramHeader program;
        std::memcpy(&program, elf.constData() + at, sizeof program);
        if (program.p_type == type)
            return at;
    }
    return -1;
}

// The build as a loader sees it after the change.
QByteArray withoutEntryPoint(QByteArray elf)
{
    std::memset(elf.data() + offsetof(FileHeader, e_entry), 0, sizeof(FileHeader::e_entry));
    return elf;
}

QByteArray withoutInterpreter(QByteArray elf)
{
    const quint32 none = PT_NULL;
    std::memcpy(elf.data() + programHeaderOffset(elf, PT_INTERP) + offsetof(ProgramHeader, p_type), &none,
                sizeof none);
    return elf;
}

// The interpreter's path with its last character changed: another loader.
QByteArray withOtherInterpreter(QByteArray elf)
{
    ProgramHeader program;
    std::memcpy(&program, elf.constData() + programHeaderOffset(elf, PT_INTERP), sizeof program);
    const int last = int(program.p_offset + program.p_filesz) - 2;
    elf[last] = elf.at(last) == '9' ? '8' : char(elf.at(last) + 1);
    return elf;
}

// The file of a shared library this test has loaded (libsodium): signed, it is a
// signed ELF file of this machine that no loader starts as a program.
QByteArray loadedSharedLibrary()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libsodium"))
                return 0;
            *static_cast<QString *>(data) = QFile::decodeName(info->dlpi_name);
            return 1;
        },
        &found);
    return found.isEmpty() ? QByteArray() : TestWorkDir::read(found);
}

// Resident memory of this process, in bytes, from /proc/self/status.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The peak resident memory from here on: writing 5 to clear_refs resets the
// kernel's high-water mark (VmHWM) to the present size.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        resettable = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        start = statusBytes("VmRSS:");
    }
    bool resettable = false;
    qint64 start = 0;
    qint64 growth() const { return statusBytes("VmHWM:") - start; }
};

constexpr qint64 memoryBound = 64 << 20;
// What lies between the server and a client that stops reading: the loopback's
// socket buffers, which the system grows up to its TCP maxima while the client reads
// slowly, the test server's window of 512 KiB, and what the client's network thread
// takes in before its reader sees it (under 3 MiB in all when idle; some 50 MiB at a
// load of 40 on 8 cores). A fetch that does not stop at its bound sends gigabytes.
qint64 socketSlack()
{
    qint64 slack = qint64(64) << 20;
    for (const char *name : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        QFile sizes(QString::fromLatin1(name));
        const QList<QByteArray> fields =
            sizes.open(QIODevice::ReadOnly) ? sizes.readAll().simplified().split(' ') : QList<QByteArray>();
        slack += fields.size() == 3 ? fields.last().toLongLong() : qint64(32) << 20;
    }
    return slack;
}

// AddressSanitizer keeps freed memory in quarantine (256 MiB by default), so the
// resident size says nothing about what the program holds there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentSizeMeaningful = false;
#else
constexpr bool residentSizeMeaningful = true;
#endif

} // namespace

// The update road without the main window, against hostile servers: every fetch
// ends promptly with its failure and with bounded memory, a stalled download
// fails, and version lines that are no version are refused at once.
class TestUpdateRoad : public QObject, private UpdateRoadFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostileBodiesEndPromptlyInBoundedMemory_data();
    void hostileBodiesEndPromptlyInBoundedMemory();
    void stalledDownloadFailsAfterTheStallTimeOut();
    void cancelDuringTheDownloadLeavesNothing();
    void buildsNotMadeForThisProgramHereAreRefused_data();
    void buildsNotMadeForThisProgramHereAreRefused();
    void whateverLiesAtTheNewFileIsReplaced_data();
    void whateverLiesAtTheNewFileIsReplaced();
    void tricklingDownloadFailsAsTooSlow();
    void fastStartThenTrickleFailsOverTheRecentSpan();
    void burstyDownloadAboveTheFloorInstalls();
    void versionLinesThatAreNoVersionAreRefusedAtOnce_data();
    void versionLinesThatAreNoVersionAreRefusedAtOnce();
    void progressOfAnySize_data();
    void progressOfAnySize();

private:
    // Runs the install from a fresh peak and reports its time and peak growth.
    qint64 timedInstall(SelfUpdate &update, qint64 *growth = nullptr)
    {
        const PeakMemory peak;
        QElapsedTimer clock;
        clock.start();
        update.install();
        const qint64 elapsed = clock.elapsed();
        const qint64 grown = peak.growth();
        qInfo("%s: %lld ms, peak resident growth %.1f MiB (VmHWM %.1f MiB)",
              QTest::currentDataTag() ? QTest::currentDataTag() : QTest::currentTestFunction(), elapsed,
              grown / 1048576.0, statusBytes("VmHWM:") / 1048576.0);
        if (growth)
            *growth = grown;
        return elapsed;
    }

    QByteArray publicKey;
    QByteArray secretKey;
};

void TestUpdateRoad::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(makeKeyPair(&publicKey, &secretKey));
}

void TestUpdateRoad::init()
{
    QVERIFY(setUp());
    UpdateEnvironment::setPublicKeyForTests(publicKey);
}

void TestUpdateRoad::cleanup()
{
    QVERIFY(tearDown());
}

void TestUpdateRoad::hostileBodiesEndPromptlyInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<qint64>("declared"); // Content-Length sent, or -1 for none
    QTest::addColumn<QString>("failure"); // what the road ends with
    const QByteArray notes = UpdatePaths::notes;
    const qint64 huge = Q_INT64_C(2300000000);
    QTest::newRow("version file, endless") << UpdatePaths::version << qint64(-1) << "no version";
    QTest::newRow("version file, 2.3 GB announced") << UpdatePaths::version << huge << "no version";
    QTest::newRow("change notes, endless") << notes << qint64(-1) << "notes";
    QTest::newRow("change notes, 2.3 GB announced") << notes << huge << "notes";
    QTest::newRow("signature, endless") << UpdatePaths::signature << qint64(-1) << "code 1";
    QTest::newRow("signature, 2.3 GB announced") << UpdatePaths::signature << huge << "code 1";
    QTest::newRow("executable, endless") << UpdatePaths::executable << qint64(-1) << "too large";
    QTest::newRow("executable, 2.3 GB announced") << UpdatePaths::executable << huge << "too large";
}

void TestUpdateRoad::hostileBodiesEndPromptlyInBoundedMemory()
{
    QFETCH(QByteArray, path);
    QFETCH(qint64, declared);
    QFETCH(QString, failure);
    // The executable's bound, 96 MiB here, is more than the memory bound: a download
    // held in memory would pass it. Where memory is not measured, less does.
    const qint64 downloadLimit = residentSizeMeaningful ? 96 << 20 : 16 << 20;
    UpdateEnvironment::setDownloadLimitForTests(downloadLimit);
    const QByteArray build = "new build";
    publishBuild(server.get(), *work, "1.1.34", build, QStringLiteral("1.1.34"), secretKey);
    server->file(UpdatePaths::notes, "## build 1.1.34\nnew\n## build 1.1.33\n");
    TestHttpServer::Reply hostile;
    hostile.body = path == UpdatePaths::version ? QByteArray("1.1.34\n") : QByteArray();
    hostile.endless = true;
    hostile.length = declared < 0 ? TestHttpServer::Reply::Missing : TestHttpServer::Reply::Declared;
    hostile.declaredLength = declared;
    server->route(path, hostile);
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33\r\n"), QStringLiteral("VorantixS_64"));
    QStringList downloadErrors;
    connect(&update, &SelfUpdate::downloadError, this, [&](const QString &text) { downloadErrors.append(text); });
    const PeakMemory peak;
    QElapsedTimer clock;
    clock.start();
    if (path == UpdatePaths::notes)
        QCOMPARE(update.askToInstall(QStringLiteral("1.1.34"), QUrl(server->base() + QString::fromLatin1(path))),
                 SelfUpdate::NotesFailed);
    else
        update.install();
    const qint64 elapsed = clock.elapsed();
    const qint64 growth = peak.growth();
    const qint64 sent = server->sentBytes.value(path);
    qInfo("%s: %lld ms, %.1f MiB sent, peak resident growth %.1f MiB", QTest::currentDataTag(), elapsed,
          sent / 1048576.0, growth / 1048576.0);

    const QStringList boxes = titlesAndTexts(seen);
    if (failure == QLatin1String("notes")) {
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().contains(QStringLiteral("Описание изменений в новой версии получить не удалось.")));
    } else {
        QCOMPARE(boxes, QStringList{QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: 1")});
    }
    if (failure == QLatin1String("no version"))
        QVERIFY(seen.first().informative.contains(QStringLiteral("Версию обновления на сервере получить")));
    if (failure == QLatin1String("too large")) {
        QCOMPARE(downloadErrors.size(), 1);
        QVERIFY2(downloadErrors.first().startsWith(QStringLiteral("Файл слишком большой: ")),
                 qPrintable(downloadErrors.first()));
    }
    QCOMPARE(TestWorkDir::read(executable()), oldBuild());
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
    // The fetch stops at its file's bound: the server can have sent no more than that
    // and what the sockets' buffers and its own window between them hold.
    const qint64 limit = path == UpdatePaths::version     ? FetchLimit::versionFile
                         : path == UpdatePaths::notes     ? FetchLimit::notes
                         : path == UpdatePaths::signature ? FetchLimit::signature
                                                          : downloadLimit;
    QVERIFY2(sent < limit + socketSlack(), qPrintable(QString::number(sent)));
    if (!residentSizeMeaningful)
        return;
    if (!peak.resettable || peak.start < 0 || statusBytes("VmHWM:") < 0)
        QSKIP("/proc/self/clear_refs or /proc/self/status cannot be used here: the memory the fetch took is not "
              "measured");
    QVERIFY2(growth < memoryBound, qPrintable(QString::number(growth)));
}

void TestUpdateRoad::stalledDownloadFailsAfterTheStallTimeOut()
{
    UpdateEnvironment::setStallTimeoutForTests(300);
    publishBuild(server.get(), *work, "1.1.34", "new build", QStringLiteral("1.1.34"), secretKey);
    TestHttpServer::Reply stalled;
    stalled.body = QByteArray(100, 'n');
    stalled.length = TestHttpServer::Reply::Declared;
    stalled.declaredLength = 1000;
    stalled.keepOpen = true;
    server->route(UpdatePaths::executable, stalled);
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    QStringList downloadErrors;
    connect(&update, &SelfUpdate::downloadError, this, [&](const QString &text) { downloadErrors.append(text); });
    QElapsedTimer clock;
    clock.start();
    update.install();
    const qint64 elapsed = clock.elapsed();
    qInfo("stalled download: failed after %lld ms", elapsed);
    QCOMPARE(downloadErrors, QStringList{QStringLiteral("Данные не поступали 0.3 с.")});
    QCOMPARE(titlesAndTexts(seen), QStringList{QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: 1")});
    QVERIFY(elapsed >= 250);
    QVERIFY2(elapsed < TestBounds::answerMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
}

void TestUpdateRoad::cancelDuringTheDownloadLeavesNothing()
{
    publishBuild(server.get(), *work, "1.1.34", "new build", QStringLiteral("1.1.34"), secretKey);
    TestHttpServer::Reply endless;
    endless.endless = true;
    endless.length = TestHttpServer::Reply::Missing;
    server->route(UpdatePaths::executable, endless);
    answerEveryBox();
    bool midway = false;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, this, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!progress || !QFile::exists(path(QStringLiteral("vorantix.new"))))
            return;
        midway = true;
        progress->cancel();
        cancel.stop();
    });
    cancel.start(20);

    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    update.install();
    QVERIFY(midway);
    QVERIFY(seen.isEmpty());
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
    QCOMPARE(TestWorkDir::read(executable()), oldBuild());
}

void TestUpdateRoad::buildsNotMadeForThisProgramHereAreRefused_data()
{
    QTest::addColumn<QByteArray>("build");
    QTest::addColumn<QString>("signedName");
    QTest::addColumn<QString>("reason");
    const QString linuxName = updateFileName;
    const QString notSigned = QStringLiteral("не подписан издателем");
    const QString notHere = QStringLiteral("не является исполняемым файлом");
    const QByteArray windowsBuild = "MZ\x90\0" + QByteArray(60, '\0') + "PE\0\0windows build";
    const QByteArray elf = elfBuild("build");
    auto changed = [&elf](int at, char value) {
        QByteArray build = elf;
        build[at] = value;
        return build;
    };
    // The publisher's Windows build, signed as what it is, served under the Linux name.
    QTest::newRow("signed for another file name") << windowsBuild << "VorantixS_64.exe" << notSigned;
    QTest::newRow("this machine's build signed for another name") << elf << "VorantixS_64.exe" << notSigned;
    QTest::newRow("signed, a Windows executable") << windowsBuild << linuxName << notHere;
    QTest::newRow("signed, a shell script") << QByteArray("#!/bin/sh\necho new\n") << linuxName << notHere;
    QTest::newRow("signed, empty") << QByteArray() << linuxName << notHere;
    QTest::newRow("signed, ELF header cut short") << elf.left(19) << linuxName << notHere;
    QTest::newRow("signed, ELF of another machine") << changed(18, char(elf.at(18) ^ 0x7f)) << linuxName << notHere;
    QTest::newRow("signed, ELF of the other class") << changed(4, char(3 - elf.at(4))) << linuxName << notHere;
    QTest::newRow("signed, ELF of the other byte order") << changed(5, char(3 - elf.at(5))) << linuxName << notHere;
    QTest::newRow("signed, ELF object file") << changed(elf.at(5) == 1 ? 16 : 17, 1) << linuxName << notHere;
    // Position-independent executables and shared libraries are both of the type
    // ET_DYN: only the loader they name and their entry point tell them apart.
    const QByteArray library = loadedSharedLibrary();
    QVERIFY(library.startsWith("\x7f" "ELF"));
    QTest::newRow("signed, a shared library of this machine") << library << linuxName << notHere;
    QTest::newRow("signed, ELF without a program interpreter") << withoutInterpreter(elf) << linuxName << notHere;
    QTest::newRow("signed, ELF naming another loader") << withOtherInterpreter(elf) << linuxName << notHere;
    QTest::newRow("signed, ELF without an entry point") << withoutEntryPoint(elf) << linuxName << notHere;
    QTest::newRow("signed, ELF cut inside its program headers") << elf.left(sizeof(FileHeader) + 8) << linuxName
                                                                  << notHere;
    // Its headers and its loader's name whole, its segments gone: it started and
    // died at once (a segmentation fault).
    QTest::newRow("signed, ELF cut short after its headers") << elfHead() << linuxName << notHere;
    auto changedLoads = [&elf](const std::function<void(ProgramHeader &)> &change) {
        QByteArray build = elf;
        changeProgramHeaders(&build, [&change](ProgramHeader &program) {
            if (program.p_type == PT_LOAD)
                change(program);
        });
        return build;
    };
    const auto past = [](ProgramHeader &program) { ++program.p_filesz; };
    QTest::newRow("signed, a segment one byte past the end") << changedLoads(past) << linuxName << notHere;
    const auto wrapping = [](ProgramHeader &program) { program.p_filesz = ~decltype(program.p_filesz)(0); };
    QTest::newRow("signed, a segment whose end wraps around") << changedLoads(wrapping) << linuxName << notHere;
    const auto none = [](ProgramHeader &program) { program.p_type = PT_NULL; };
    QTest::newRow("signed, ELF without a loadable segment") << changedLoads(none) << linuxName << notHere;
}

void TestUpdateRoad::buildsNotMadeForThisProgramHereAreRefused()
{
    QFETCH(QByteArray, build);
    QFETCH(QString, signedName);
    QFETCH(QString, reason);
    publishBuild(server.get(), *work, "1.1.34", build, QStringLiteral("1.1.34"), secretKey, signedName);
    answerEveryBox();
    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    const qint64 elapsed = timedInstall(update);

    QCOMPARE(titlesAndTexts(seen), QStringList{QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: 1")});
    QVERIFY2(seen.first().informative.contains(reason), qPrintable(seen.first().informative));
    QCOMPARE(TestWorkDir::read(executable()), oldBuild());
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
    QVERIFY(server->requested.contains(UpdatePaths::signature));
    // The refusal answers at once (some 20 ms when idle), not after a fetch's time-out.
    QVERIFY2(elapsed < TestBounds::answerMs, qPrintable(QString::number(elapsed)));
}

void TestUpdateRoad::whateverLiesAtTheNewFileIsReplaced_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("a link to a file outside the folder") << "link";
    QTest::newRow("a link to nothing") << "dangling link";
    QTest::newRow("a link to the executable") << "link to the executable";
    QTest::newRow("a plain file") << "file";
}

void TestUpdateRoad::whateverLiesAtTheNewFileIsReplaced()
{
    QFETCH(QString, before);
    const QString newFile = path(QStringLiteral("vorantix.new"));
    const QByteArray theirs = "#!/bin/sh\necho rewritten after the check\n";
    const QString outside = work->write(QStringLiteral("elsewhere/theirs"), theirs);
    QVERIFY(QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner));
    const QFile::Permissions theirPermissions = QFile::permissions(outside);
    if (before == QLatin1String("link"))
        QVERIFY(QFile::link(outside, newFile));
    else if (before == QLatin1String("dangling link"))
        QVERIFY(QFile::link(work->filePath(QStringLiteral("elsewhere/none")), newFile));
    else if (before == QLatin1String("link to the executable"))
        QVERIFY(QFile::link(executable(), newFile));
    else
        work->write(QStringLiteral("bin/vorantix.new"), theirs);
    const QByteArray build = elfBuild("new build");
    publishBuild(server.get(), *work, "1.1.34", build, QStringLiteral("1.1.34"), secretKey);
    answerEveryBox();
    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    timedInstall(update);

    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().text.startsWith(QStringLiteral("Пожалуйста, перезапустите приложение")));
    const QFileInfo installed(executable());
    QVERIFY(!installed.isSymLink());
    QVERIFY(installed.isFile());
    QCOMPARE(TestWorkDir::read(executable()), build);
    QCOMPARE(TestWorkDir::read(path(QStringLiteral("vorantix.old_1.1.33"))), oldBuild());
    QCOMPARE(folderFiles(), (QStringList{"vorantix", "vorantix.old_1.1.33"}));
    QCOMPARE(TestWorkDir::read(outside), theirs);
    QCOMPARE(QFile::permissions(outside), theirPermissions);
    QVERIFY(!QFileInfo::exists(work->filePath(QStringLiteral("elsewhere/none"))));
}

void TestUpdateRoad::tricklingDownloadFailsAsTooSlow()
{
    // A byte every 20 ms: the stall timer (30 s) never runs out, the rate does.
    UpdateEnvironment::setRateWindowForTests(300);
    publishBuild(server.get(), *work, "1.1.34", "new build", QStringLiteral("1.1.34"), secretKey);
    TestHttpServer::Reply trickle;
    trickle.body = QByteArray(100000, 'n');
    trickle.trickleMs = 20;
    server->route(UpdatePaths::executable, trickle);
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    QStringList downloadErrors;
    connect(&update, &SelfUpdate::downloadError, this, [&](const QString &text) { downloadErrors.append(text); });
    const qint64 elapsed = timedInstall(update);
    QCOMPARE(downloadErrors.size(), 1);
    QVERIFY2(downloadErrors.first().startsWith(QStringLiteral("Сервер передаёт файл слишком медленно: ")),
             qPrintable(downloadErrors.first()));
    // Judged on the average since the start, at the end of the second window.
    QVERIFY(downloadErrors.first().endsWith(QStringLiteral(" байт за 0.6 с (допускается не менее 1024 байт/с).")));
    QCOMPARE(titlesAndTexts(seen), QStringList{QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: 1")});
    // One window to start, one to judge.
    QVERIFY2(elapsed >= 550, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < TestBounds::answerMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
}

void TestUpdateRoad::fastStartThenTrickleFailsOverTheRecentSpan()
{
    // 20,000 bytes at once, then a byte every 100 ms: judged on the average since
    // the start alone, the start held the floor off for 19.8 s; the last six windows
    // of 300 ms fail it at the seventh.
    UpdateEnvironment::setRateWindowForTests(300);
    publishBuild(server.get(), *work, "1.1.34", "new build", QStringLiteral("1.1.34"), secretKey);
    TestHttpServer::Reply trickle;
    trickle.body = QByteArray(100000, 'n');
    trickle.leadBytes = 20000;
    trickle.trickleMs = 100;
    server->route(UpdatePaths::executable, trickle);
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    QStringList downloadErrors;
    connect(&update, &SelfUpdate::downloadError, this, [&](const QString &text) { downloadErrors.append(text); });
    const qint64 elapsed = timedInstall(update);
    QCOMPARE(downloadErrors.size(), 1);
    const QRegularExpression recent(QStringLiteral(
        "^Сервер передаёт файл слишком медленно: (\\d+) байт за последние 1\\.8 с \\(допускается не менее 1024 "
        "байт/с\\).$"));
    const QRegularExpressionMatch match = recent.match(downloadErrors.first());
    QVERIFY2(match.hasMatch(), qPrintable(downloadErrors.first()));
    QVERIFY(match.captured(1).toInt() < 1024 * 18 / 10);
    QCOMPARE(titlesAndTexts(seen), QStringList{QStringLiteral("Предупреждение|Ошибка обновления:\nКод ошибки: 1")});
    // Seven windows at the least; the time-out bound only ends a hang.
    QVERIFY2(elapsed >= 2050, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < TestBounds::answerMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(folderFiles(), QStringList{"vorantix"});
}

void TestUpdateRoad::burstyDownloadAboveTheFloorInstalls()
{
    // 2 KiB every 700 ms, near three times the floor on average, while windows of
    // 300 ms pass without a byte: judged window by window, it failed at the first
    // empty one. It lasts 3.5 s, past the recent span of six windows, which holds
    // two bursts or three.
    UpdateEnvironment::setRateWindowForTests(300);
    const QByteArray build = elfBuild(QByteArray(8192, 'b'));
    publishBuild(server.get(), *work, "1.1.34", build, QStringLiteral("1.1.34"), secretKey);
    TestHttpServer::Reply bursts;
    bursts.body = build;
    bursts.burstBytes = 2048;
    bursts.burstMs = 700;
    server->route(UpdatePaths::executable, bursts);
    answerEveryBox();

    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    QStringList downloadErrors;
    connect(&update, &SelfUpdate::downloadError, this, [&](const QString &text) { downloadErrors.append(text); });
    timedInstall(update);
    QVERIFY2(downloadErrors.isEmpty(), qPrintable(downloadErrors.join(QLatin1Char('\n'))));
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().text.startsWith(QStringLiteral("Пожалуйста, перезапустите приложение")));
    QCOMPARE(TestWorkDir::read(executable()), build);
}

void TestUpdateRoad::versionLinesThatAreNoVersionAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("a million digits in the middle") << "2." + QByteArray(1000000, '7') + ".0\n";
    QTest::newRow("ten million digits at the end, no line end") << "1.1." + QByteArray(10000000, '9');
    QTest::newRow("a megabyte of text") << QByteArray(1 << 20, 'v');
    QTest::newRow("overflowing part") << QByteArray("1.1.99999999999\n");
    QTest::newRow("overflowing major") << QByteArray("99999999999.1.34\n");
    QTest::newRow("line of 65 characters") << "1.1.34" + QByteArray(59, ' ') + "\n";
}

void TestUpdateRoad::versionLinesThatAreNoVersionAreRefusedAtOnce()
{
    QFETCH(QByteArray, file);
    server->file(UpdatePaths::version, file);
    answerEveryBox();
    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    // From the menu: a version that is no version shows nothing, not even there.
    update.check(true);
    const qint64 cpu = ProcessMeter::cpuMs() - cpuBefore;
    qInfo("%s: refused after %lld ms of processor time", QTest::currentDataTag(), cpu);
    QVERIFY(seen.isEmpty());
    QCOMPARE(server->requested, QList<QByteArray>{UpdatePaths::version});
    // The line is judged from the fetch's first 512 bytes, not parsed from its
    // millions of digits; the server's sending counts in too.
    QVERIFY2(cpu < TestBounds::briefCpuMs, qPrintable(QString::number(cpu)));
}

void TestUpdateRoad::progressOfAnySize_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("small") << qint64(300) << qint64(1000) << 1000 << 300;
    QTest::newRow("length not known: busy") << qint64(300) << qint64(-1) << 0 << -1;
    QTest::newRow("2.3 GB, half") << Q_INT64_C(1150000000) << Q_INT64_C(2300000000) << 1150000000 << 575000000;
    QTest::newRow("2.3 GB, whole") << Q_INT64_C(2300000000) << Q_INT64_C(2300000000) << 1150000000 << 1150000000;
    QTest::newRow("6 TB, a quarter") << Q_INT64_C(1500000000000) << Q_INT64_C(6000000000000) << 1464843750
                                     << 366210937;
}

void TestUpdateRoad::progressOfAnySize()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QProgressDialog dialog;
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(1000000);
    showDownloadProgress(dialog, received, total);
    QCOMPARE(dialog.minimum(), 0);
    QCOMPARE(dialog.maximum(), maximum);
    QCOMPARE(dialog.value(), value);
}

VORANTIX_TEST_MAIN(TestUpdateRoad)
#include "tst_updateroad.moc"
