// The change-notes case: the update question and the update history window on a
// hostile notes file of 4 MiB made only of "## " (about 1.4 million sections),
// served by a local HTTP server on 127.0.0.1. Each measurement runs in a fresh
// process of this bench, so that its peak resident memory (VmHWM) is its own:
// the time until the question is shown, until its details are laid out and painted,
// and until the history window's text is painted.
#include "benchregistry.h"
#include "firstpaint.h"
#include "residentmemory.h"
#include "testhttpserver.h"

#include "data/settings.h"
#include "plot/mainwindow.h"
#include "update/selfupdate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProcess>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this free function
// outside it.
static void registerNotesResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// notesUrl is built from the local server's base and this path.
const QByteArray notesPath = "/all_public/Quillenbrook/raw/branch/master/Readme.md";

// 1,398,102 copies of "## " make 4,194,306 bytes; truncating to exactly 4 MiB leaves the last copy
// as a lone '#'.
QByteArray hostileNotes()
{
    QByteArray notes = QByteArray("## ").repeated((4 << 20) / 3 + 1);
    notes.truncate(4 << 20);
    return notes;
}

// Elapsed time in milliseconds as a double, converted from nanoseconds.
double ms(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// One measurement: "question" or "history". Prints "<ms> <ms> <peak bytes> <rise bytes>".
int runNotesChild(const QStringList &args)
{
    // Prints -1 for any time never taken and returns 1 unless both times were taken.
    registerNotesResources();
    // With no proxy, requests to the local server go straight to it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    TestHttpServer server;
    if (!server.start())
        return 1;
    server.file(notesPath, hostileNotes());
    const QUrl notesUrl(server.base() + QString::fromLatin1(notesPath));
    double shown = -1, painted = -1;
    QElapsedTimer clock;

    if (args.value(0) == QLatin1String("question")) {
        SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
        // The box is seen once it runs modally; its details are then opened and
        // painted before it is declined.
        QTimer poll;
        FirstPaint detailsPaint;
        // Polled every millisecond. The first time a message box is the active modal widget, its
        // time is recorded and the timer stops, so the work below runs only once.
        poll.callOnTimeout([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || shown >= 0)
                return;
            shown = ms(clock);
            poll.stop();
            QTextEdit *details = box->findChild<QTextEdit *>();
            // Clicking the ActionRole button opens the box's details.
            for (QAbstractButton *button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    button->click();
            }
            if (details) {
                details->viewport()->installEventFilter(&detailsPaint);
                QElapsedTimer wait;
                wait.start();
                // Events are processed until the details viewport reports a paint, for at most
                // five minutes.
                while (!detailsPaint.seen && wait.elapsed() < 300000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
                painted = ms(clock);
            }
            // Clicking "Нет" declines the offer and closes the box, so askToInstall can return.
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Нет"))
                    button->click();
            }
        });
        poll.start(1);
        // The peak is reset and the resident size read just before the clock starts, so the
        // printed rise is what the question itself cost.
        ResidentMemory::resetPeak();
        const qint64 before = ResidentMemory::now();
        clock.start();
        update.askToInstall(QStringLiteral("1.1.34"), notesUrl);
        std::printf("%.0f %.0f %lld %lld\n", shown, painted, static_cast<long long>(ResidentMemory::peak()),
                    static_cast<long long>(ResidentMemory::peak() - before));
    } else {
        std::unique_ptr<MainWindow> window(new MainWindow);
        // The update server is set after the window is built, so the history request goes to the
        // local server.
        Settings::instance()->setValue(Settings::UpdateServer, server.base());
        FirstPaint editPaint;
        QTimer watch;
        // Finds the history window by its title, installs the paint filter on its text view once
        // one exists, and stops watching then.
        watch.callOnTimeout([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->windowTitle() != QStringLiteral("История обновлений"))
                    continue;
                if (QTextEdit *edit = w->findChild<QTextEdit *>()) {
                    edit->viewport()->installEventFilter(&editPaint);
                    watch.stop();
                }
            }
        });
        ResidentMemory::resetPeak();
        const qint64 before = ResidentMemory::now();
        clock.start();
        // A direct call, so shown is the time until the slot returns, before any later paint.
        QMetaObject::invokeMethod(window.get(), "on_actionCheckHistory_triggered", Qt::DirectConnection);
        shown = ms(clock);
        watch.start(0);
        // Caps the event loop at five minutes; painted is taken when exec returns, and only if the
        // paint was seen.
        QTimer::singleShot(300000, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        painted = editPaint.seen ? ms(clock) : -1;
        std::printf("%.0f %.0f %lld %lld\n", shown, painted, static_cast<long long>(ResidentMemory::peak()),
                    static_cast<long long>(ResidentMemory::peak() - before));
        // History windows still open are deleted here, before the unique_ptr destroys the main
        // window.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QStringLiteral("История обновлений"))
                delete w;
        }
    }
    std::fflush(stdout);
    return shown >= 0 && painted >= 0 ? 0 : 1;
}

// Runs the question and the history each in a fresh child and prints their two times, with the
// peak and rise in MiB; any failed child ends the bench with 1.
int runNotesBench(const QStringList &)
{
    for (const QString &kind : {QStringLiteral("question"), QStringLiteral("history")}) {
        QProcess child;
        child.start(benchExecutable(), {QStringLiteral("child-notes"), kind});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::printf("the %s run failed\n", qPrintable(kind));
            return 1;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        const double peakMb = f.value(2).toLongLong() / 1048576.0, riseMb = f.value(3).toLongLong() / 1048576.0;
        if (kind == QLatin1String("question"))
            std::printf("question on 4 MiB of \"## \": shown %s ms, details painted %s ms, VmHWM %.1f MB (%.1f MB above the start)\n",
                        f.value(0).constData(), f.value(1).constData(), peakMb, riseMb);
        else
            std::printf("history on 4 MiB of \"## \": slot returned %s ms, text painted %s ms, VmHWM %.1f MB (%.1f MB above the start)\n",
                        f.value(0).constData(), f.value(1).constData(), peakMb, riseMb);
    }
    return 0;
}

} // namespace

// "notes" runs both measurements; "child-notes" is the name runNotesBench passes to each child.
BenchCase notesCase("notes", "Change notes: the update question and the history window", &runNotesBench);
BenchCase notesChildCase("child-notes", "Change notes, one measurement (child process)", &runNotesChild);
