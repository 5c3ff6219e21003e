// The window case: the main window at 1600 x 900 (offscreen unless a display is
// set) with 20 parameters of 1,000,000 points each, handed to its table model the
// way an open does it. Reports the median of 50 full replots and of 50 cursor
// steps (placing the cursor plus redrawing the "overlay" layer).
#include "benchregistry.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/mainwindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int parameterCount = 20;
constexpr int defaultPoints = 1000000;
constexpr int runs = 50;

QVector<LogParam *> *makeParameters(int points)
{
    auto *list = new QVector<LogParam *>;
    graphColourIndex = 0;
    std::mt19937 random(20251013);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int p = 0; p < parameterCount; ++p) {
        auto *param = new LogParam;
        param->name = QStringLiteral("P%1").arg(p + 1);
        param->samples.reserve(static_cast<size_t>(points));
        // A slow wave with noise: every pixel column holds many distinct values, so
        // the adaptive sampling has real work to do.
        for (int i = 0; i < points; ++i)
            param->addValue(100.0 * std::sin(i * (p + 1) * 1e-5) + noise(random));
        list->append(param);
    }
    return list;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void settle()
{
    // Lets the deferred widget paint of the previous step happen outside the timing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

int runWindowBench(const QStringList &args)
{
    const int points = args.isEmpty() ? defaultPoints : qMax(2, args.first().toInt());
    MainWindow window;
    window.resize(1600, 900);
    window.show();
    QElapsedTimer waitExposed;
    waitExposed.start();
    while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && waitExposed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QElapsedTimer load;
    load.start();
    std::unique_ptr<QVector<LogParam *>> list(makeParameters(points));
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

    std::vector<double> full;
    std::vector<double> step;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        plot->replot();
        full.push_back(timer.nsecsElapsed() / 1e6);
        settle();
    }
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

BenchCase windowCase("window", "Main window: full replot and cursor step", &runWindowBench);

} // namespace
