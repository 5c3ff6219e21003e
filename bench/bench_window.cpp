// The window case: the main window at 1600 x 900 (offscreen unless a display is
// set) with 20 parameters of 1,000,000 points each, handed to its table model the
// way an open does it. Reports the median of 50 full replots and of 50 cursor
// steps (placing the cursor plus redrawing the "overlay" layer).
#include "benchregistry.h"
#include "benchwindow.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/mainwindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QWindow>

#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int parameterCount = 20;
constexpr int defaultPoints = 1000000;
constexpr int runs = 50;

int runWindowBench(const QStringList &args)
{
    const int points = args.isEmpty() ? defaultPoints : qMax(2, args.first().toInt());
    MainWindow window;
    showBenchWindow(window);

    QElapsedTimer load;
    load.start();
    // A slow wave with noise, all on the first layer: every pixel column holds many
    // distinct values, so the adaptive sampling has real work to do.
    std::unique_ptr<QVector<LogParam *>> list(
        makeWaveParameters(parameterCount, points, 20251013, 1, [](int p) { return (p + 1) * 1e-5; }));
    const qint64 generated = load.elapsed();
    window.model->setParameters(list.get());
    const qint64 loaded = load.elapsed() - generated;
    settle();

    auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    auto *cursorSwitch = window.findChild<QAbstractButton *>(QStringLiteral("checkCursor"));
    if (!plot || !cursorSwitch) {
        std::fprintf(stderr, "window: plot or scanner switch not found\n");
        return 1;
    }
    cursorSwitch->click();
    plot->replot();
    settle();

    const std::vector<double> full = timeFullReplots(plot, runs);
    std::vector<double> step;
    QElapsedTimer timer;
    const QCPRange range = plot->xAxis->range();
    for (int i = 0; i < runs; ++i) {
        const double key = range.lower + (i + 0.5) * (range.upper - range.lower) / runs;
        timer.start();
        window.setCursorToKey(key);
        plot->layer(QStringLiteral("overlay"))->replot();
        step.push_back(timer.nsecsElapsed() / 1e6);
        settle();
    }

    const double fullMs = median(full);
    const double stepMs = median(step);
    std::printf("window: %d parameters x %d points, plot %dx%d, %s\n", parameterCount, points, plot->width(),
                plot->height(), qPrintable(QGuiApplication::platformName()));
    std::printf("window: load through the model %lld ms (data generated in %lld ms)\n",
                static_cast<long long>(loaded), static_cast<long long>(generated));
    std::printf("window: full replot median %.2f ms (min %.2f, max %.2f) of %d\n", fullMs,
                *std::min_element(full.begin(), full.end()), *std::max_element(full.begin(), full.end()), runs);
    std::printf("window: cursor step median %.3f ms (min %.3f, max %.3f) of %d = %.1f %% of a full replot\n", stepMs,
                *std::min_element(step.begin(), step.end()), *std::max_element(step.begin(), step.end()), runs,
                100.0 * stepMs / fullMs);
    std::fflush(stdout);
    return 0;
}

// Usage: widewindow [parameters ...] (default 1000 4000 16000): a window given that
// many parameters of one sample each, as a one-line log of that many columns gives
// them; the time of the load through the model and of the window's close.
int runWideWindowBench(const QStringList &args)
{
    QList<int> sizes;
    for (const QString &arg : args)
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {1000, 4000, 16000};
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.plot.debug=false"));
    for (int count : qAsConst(sizes)) {
        auto window = std::make_unique<MainWindow>();
        showBenchWindow(*window);
        QVector<LogParam *> list;
        for (int i = 0; i < count; ++i) {
            auto *param = new LogParam;
            param->name = QStringLiteral("CH%1").arg(i + 1);
            param->setSamples({static_cast<double>(i % 10)});
            list.append(param);
        }
        QElapsedTimer timer;
        timer.start();
        window->model->setParameters(&list);
        settle();
        const double load = timer.nsecsElapsed() / 1e9;
        timer.start();
        window.reset();
        const double close = timer.nsecsElapsed() / 1e9;
        std::printf("window of %6d one-sample parameters: load %7.3f s, close %6.3f s\n", count, load, close);
        std::fflush(stdout);
    }
    return 0;
}

BenchCase windowCase("window", "Main window: full replot and cursor step", &runWindowBench);
BenchCase wideWindowCase("widewindow", "Main window: load and close with thousands of parameters", &runWideWindowBench);

} // namespace
