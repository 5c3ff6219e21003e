#ifndef VORANTIX_TESTS_UPDATETESTHELPERS_H
#define VORANTIX_TESTS_UPDATETESTHELPERS_H

// Shared by the update tests: message boxes answered and recorded, a bound on every
// modal wait, so that a missing answer fails the test instead of hanging it, and the
// set-up of a main window that talks to a local update server.

#include "dialogscript.h"
#include "testbounds.h"
#include "testhttpserver.h"
#include "testworkdir.h"

#include "data/settings.h"
#include "plot/mainwindow.h"
#include "update/signature.h"
#include "update/updateenvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <sodium.h>

#include <cstring>
#include <memory>

#include <elf.h>
#include <link.h>

struct SeenBox {
    QString title;
    QString text;
    QString informative;
    QString detailed;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QString defaultButton;
};

// Answers message boxes (never the progress dialog under them) with the button of
// this text, or the first button when the box has none of that text.
inline DialogScript::Answer answerBox(QList<SeenBox> *seen, const QString &buttonText = QString())
{
    return [seen, buttonText](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        SeenBox record;
        record.title = box->windowTitle();
        record.text = box->text();
        record.informative = box->informativeText();
        record.detailed = box->detailedText();
        record.format = box->textFormat();
        for (QAbstractButton *b : box->buttons())
            record.buttons.append(b->text());
        if (box->defaultButton())
            record.defaultButton = box->defaultButton()->text();
        seen->append(record);
        if (buttonText == QLatin1String("<reject>")) {
            box->reject();
            return true;
        }
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == buttonText) {
                b->click();
                return true;
            }
        }
        const QList<QAbstractButton *> buttons = box->buttons();
        if (!buttons.isEmpty())
            buttons.first()->click();
        else
            box->reject();
        return true;
    };
}

// The update history windows on the screen.
inline QList<QWidget *> historyWindows()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("История обновлений"))
            found.append(w);
    }
    return found;
}

inline QStringList titlesAndTexts(const QList<SeenBox> &seen)
{
    QStringList list;
    for (const SeenBox &box : seen)
        list.append(box.title + QLatin1Char('|') + box.text);
    return list;
}

// Ends every modal wait after the given time: message boxes are rejected and the
// progress dialog cancelled; `fired` tells the test it happened. The default is a
// guard against a wait that never ends, far past any that does on a busy machine,
// and still short of Qt Test's own limit of a test function.
class ModalBound
{
public:
    explicit ModalBound(int milliseconds = 4 * TestBounds::answerMs)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            repeat.start(50);
        });
        QObject::connect(&repeat, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    box->reject();
                else if (auto *progress = qobject_cast<QProgressDialog *>(w))
                    progress->cancel();
            }
        });
        timer.start(milliseconds);
    }
    bool fired = false;

private:
    QTimer timer;
    QTimer repeat;
};

namespace UpdatePaths {
const QByteArray version = "/all_public/Quillenbrook/raw/branch/master/Vorantix_64/version.txt";
const QByteArray notes = "/all_public/Quillenbrook/raw/branch/master/Readme.md";
const QByteArray executable = "/all_public/Quillenbrook/raw/branch/master/Vorantix_64/VorantixS_64";
const QByteArray signature = executable + ".sig";
} // namespace UpdatePaths

// Bounds of the tests on 4 MiB of change notes, wider under the sanitizers: the
// processor time of the whole process (the local server's sending included) until
// the notes are shown (twice it until they are painted), which a busy machine does
// not change, and the rise of the peak resident memory. Before the notes were
// bounded, "## " alone took a minute and 480 MB, one line without a break minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 hugeNotesCpuMs = 20000;
constexpr qint64 hugeNotesRoom = qint64(256) << 20;
#else
constexpr qint64 hugeNotesCpuMs = 3000;
constexpr qint64 hugeNotesRoom = qint64(64) << 20;
#endif

// The name the program fetches its update by, which the signature names.
const QString updateFileName = QStringLiteral("VorantixS_64");

// The bytes of the running test program's file that the update looks at before
// it installs a build: its ELF header, its program headers and the name of its
// program interpreter, all of which the linker puts in the file's first page.
constexpr int elfHeadBytes = 4096;

// The start of the running test program's file as it is: a build cut short, whose
// loadable segments lie far past its end.
inline QByteArray elfHead()
{
    QFile self(QStringLiteral("/proc/self/exe"));
    if (!self.open(QIODevice::ReadOnly))
        return QByteArray();
    return self.read(elfHeadBytes);
}

// Hands each program header of an ELF build of this machine's kind to change, and
// writes back what it made of it.
template <typename Change>
void changeProgramHeaders(QByteArray *elf, Change change)
{
    using FileHeader = ElfW(Ehdr);
    using ProgramHeader = ElfW(Phdr);
    if (elf->size() < int(sizeof(FileHeader)))
        return;
    FileHeader header;
    std::memcpy(&header, elf->constData(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        const qint64 at = qint64(header.e_phoff) + i * qint64(sizeof(ProgramHeader));
        if (at + qint64(sizeof(ProgramHeader)) > elf->size())
            return;
        ProgramHeader program;
        std::memcpy(&program, elf->constData() + at, sizeof program);
        change(program);
        std::memcpy(elf->data() + at, &program, sizeof program);
    }
}

// A build that this machine runs, as far as the update can tell: the start of the
// running test program's file followed by the payload, each loadable segment cut to
// what the build holds of it.
inline QByteArray elfBuild(const QByteArray &payload)
{
    QByteArray build = elfHead();
    if (build.isEmpty())
        return build;
    build += payload;
    const auto size = decltype(ElfW(Phdr)::p_offset)(build.size());
    changeProgramHeaders(&build, [size](ElfW(Phdr) &program) {
        if (program.p_type != PT_LOAD)
            return;
        program.p_offset = qMin(program.p_offset, size);
        program.p_filesz = qMin(program.p_filesz, size - program.p_offset);
    });
    return build;
}

// The signature of the build as version under the file name.
inline QByteArray signBuild(const TestWorkDir &work, const QByteArray &build, const QString &version,
                            const QByteArray &secretKey, const QString &name = updateFileName)
{
    const QString copy = work.write(QStringLiteral("signed.bin"), build);
    const QByteArray signature = UpdateSignature::signFile(version, name, copy, secretKey);
    QFile::remove(copy);
    return signature;
}

// Puts the version file, the executable and its signature as signedAs (under
// the file name) on the server, as a publisher would.
inline void publishBuild(TestHttpServer *server, const TestWorkDir &work, const QByteArray &version,
                         const QByteArray &build, const QString &signedAs, const QByteArray &secretKey,
                         const QString &signedName = updateFileName)
{
    server->file(UpdatePaths::version, version + "\n");
    server->file(UpdatePaths::executable, build);
    server->file(UpdatePaths::signature, signBuild(work, build, signedAs, secretKey, signedName));
}

// Every test seam of the update environment back to the program's own value.
inline void resetUpdateSeams()
{
    UpdateEnvironment::setFetchTimeoutForTests(-1);
    UpdateEnvironment::setStallTimeoutForTests(-1);
    UpdateEnvironment::setRateWindowForTests(-1);
    UpdateEnvironment::setReadOnlyFolderForTests(QString());
    UpdateEnvironment::setDownloadLimitForTests(-1);
    UpdateEnvironment::setPublicKeyForTests(QByteArray());
    UpdateEnvironment::setExecutablePathForTests(QString());
    UpdateEnvironment::setHostedProcessForTests(false);
    UpdateEnvironment::setModeCopyRefusedForTests(false);
    UpdateEnvironment::setRenameFlagsRefusedForTests(false);
    UpdateEnvironment::setHardLinksRefusedForTests(false);
    UpdateEnvironment::setLinkedNameRemovalRefusedForTests(false, false);
}

// The update road without a window: a working folder with the running executable
// at bin/vorantix, a local server that is the update server, scripted boxes and the
// bound.
class UpdateRoadFixture
{
protected:
    bool setUp() { return startServer() && useServer(); }
    bool tearDown()
    {
        const bool inTime = !bound || !bound->fired;
        script.reset();
        bound.reset();
        resetUpdateSeams();
        server.reset();
        work.reset();
        return inTime;
    }
    // The two halves of setUp, for a fixture that does something in between.
    bool startServer()
    {
        work.reset(new TestWorkDir);
        server.reset(new TestHttpServer);
        return server->start();
    }
    bool useServer()
    {
        Settings::instance()->setValue(Settings::UpdateServer, server->base());
        UpdateEnvironment::setFetchTimeoutForTests(TestBounds::answerMs);
        folder = work->path() + QStringLiteral("/bin");
        QDir().mkpath(folder);
        work->write(QStringLiteral("bin/vorantix"), oldBuild());
        UpdateEnvironment::setExecutablePathForTests(executable());
        seen.clear();
        script.reset(new DialogScript);
        bound.reset(new ModalBound);
        return true;
    }
    void answerEveryBox()
    {
        for (int i = 0; i < 6; ++i)
            script->add(answerBox(&seen));
    }
    static QByteArray oldBuild() { return QByteArrayLiteral("#!/bin/sh\necho old build\n"); }
    QString executable() const { return folder + QStringLiteral("/vorantix"); }
    // A file of the executable's folder, and all of them sorted.
    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }
    QStringList folderFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<TestWorkDir> work;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<DialogScript> script;
    std::unique_ptr<ModalBound> bound;
    QList<SeenBox> seen;
    QString folder;
};

// A fresh key pair for a test that puts its own key in place of the built-in one.
inline bool makeKeyPair(QByteArray *publicKey, QByteArray *secretKey)
{
    if (sodium_init() < 0)
        return false;
    publicKey->resize(crypto_sign_PUBLICKEYBYTES);
    secretKey->resize(crypto_sign_SECRETKEYBYTES);
    return crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey->data()),
                               reinterpret_cast<unsigned char *>(secretKey->data()))
        == 0;
}

// The update road with a main window that talks to the local server. A test class
// derives from it, calls setUp() in init() and tearDown() in cleanup().
class UpdateWindowFixture : protected UpdateRoadFixture
{
protected:
    // False when the server does not start. The window is made before the server is
    // set, so the check at the start of its first window asks nobody.
    bool setUp()
    {
        if (!startServer())
            return false;
        window.reset(new MainWindow);
        return useServer();
    }
    // Puts everything back, the update environment's test seams included; false when
    // a modal wait ran into the bound.
    bool tearDown()
    {
        const bool inTime = !bound || !bound->fired;
        script.reset();
        bound.reset();
        window.reset();
        return UpdateRoadFixture::tearDown() && inTime;
    }

    std::unique_ptr<MainWindow> window;
};

#endif
