// The start-up case: time from process start to the first painted frame of the
// main window, and resident memory then, against a bare QMainWindow of the same
// size (1600 x 900) in the same run. Each kind starts in fresh processes of this
// bench (same executable, same application object), alternately; the medians are
// reported. Under X when DISPLAY is set (xvfb-run), else offscreen.
#include "benchregistry.h"
#include "firstpaint.h"

#include "platform/qttranslations.h"
#include "plot/mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// The resources live in a static library; Q_INIT_RESOURCE must not stand in a namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr int runs = 7;

// One start: "program" builds the main window as main() does, "bare" a QMainWindow.
int runStartupChild(const QStringList &args)
{
    std::unique_ptr<QMainWindow> window;
    registerResources();
    if (args.value(0) == QLatin1String("program")) {
        // As main() starts the program.
        installQtTranslations(*QCoreApplication::instance());
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/icons/log_ico.png")));
        window.reset(new MainWindow(nullptr));
    } else {
        window.reset(new QMainWindow);
        window->resize(1600, 900);
    }
    FirstPaint frame;
    window->installEventFilter(&frame);
    window->show();
    QTimer::singleShot(30000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("%d %lld\n", frame.seen ? 1 : 0, static_cast<long long>(residentBytes()));
    std::fflush(stdout);
    return frame.seen ? 0 : 1;
}

struct Start
{
    double ms = -1;
    double mb = -1;
};

Start startOnce(const QString &kind)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(benchExecutable(), {QStringLiteral("child-startup"), kind});
    // The child prints its line at the first frame; its exit comes after it.
    Start start;
    if (!child.waitForReadyRead(60000))
        return start;
    start.ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(60000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.value(0) != "1")
        return Start();
    start.mb = fields.value(1).toLongLong() / 1048576.0;
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runStartupBench(const QStringList &)
{
    const bool x = !qEnvironmentVariableIsEmpty("DISPLAY");
    std::vector<double> programMs, programMb, bareMs, bareMb;
    startOnce(QStringLiteral("bare")); // warms the file cache for both
    for (int i = 0; i < runs; ++i) {
        for (const QString &kind : {QStringLiteral("bare"), QStringLiteral("program")}) {
            const Start s = startOnce(kind);
            if (s.ms < 0) {
                std::printf("the %s start failed\n", qPrintable(kind));
                return 1;
            }
            (kind == QLatin1String("bare") ? bareMs : programMs).push_back(s.ms);
            (kind == QLatin1String("bare") ? bareMb : programMb).push_back(s.mb);
        }
    }
    const double pm = median(programMs), bm = median(bareMs);
    const double pr = median(programMb), br = median(bareMb);
    std::printf("platform %s, median of %d starts each\n", x ? "xcb (DISPLAY set)" : "offscreen", runs);
    std::printf("bare QMainWindow 1600x900: first frame %.0f ms, resident %.1f MB\n", bm, br);
    std::printf("main window:               first frame %.0f ms, resident %.1f MB\n", pm, pr);
    std::printf("ratio %.2f (target <= 1.3), memory above bare %.1f MB (target <= 40)\n", pm / bm, pr - br);
    return 0;
}

} // namespace

BenchCase startupCase("startup", "Start-up to the first frame", &runStartupBench);
BenchCase startupChildCase("child-startup", "Start-up, one start (child process)", &runStartupChild);
