/*
 * Helpers shared by the window bench cases. makeWaveParameters builds seeded sine-plus-noise
 * parameters, and showBenchWindow shows the window and waits for it to be exposed. settle drains
 * queued events between timed steps, and timeFullReplots with median turns repeated replots into
 * one figure.
 */
#include "benchwindow.h"

#include "data/logparam.h"
#include "plot/mainwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <random>

QVector<LogParam *> *makeWaveParameters(int count, int points, unsigned seed, int layers,
                                        const std::function<double(int)> &step)
{
    auto *list = new QVector<LogParam *>;
    // Resets graphColourIndex before any parameter is created, so each call starts from the same
    // value.
    graphColourIndex = 0;
    // The fixed seed gives the same noise on every run, so timings of different builds compare on
    // identical data.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int p = 0; p < count; ++p) {
        auto *param = new LogParam;
        param->name = QStringLiteral("P%1").arg(p + 1);
        param->layer = p % layers;
        param->samples.reserve(static_cast<size_t>(points));
        const double perPoint = step(p);
        for (int i = 0; i < points; ++i)
            param->addValue(100.0 * std::sin(i * perPoint) + noise(random));
        list->append(param);
    }
    return list;
}

void showBenchWindow(MainWindow &window)
{
    window.resize(1600, 900);
    window.show();
    QElapsedTimer waitExposed;
    waitExposed.start();
    // Pumps events in slices of at most 50 ms until the native window reports exposed; after 5000
    // ms it returns anyway, exposed or not.
    while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && waitExposed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void settle()
{
    QCoreApplication::processEvents();
    // Events posted while processEvents ran are delivered here too, so the next timed step starts
    // with an empty queue.
    QCoreApplication::sendPostedEvents();
}

// Takes the vector by value, so sorting leaves the caller's samples in measurement order.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Odd count 5 gives values[2]; even count 4 gives (values[1] + values[2]) / 2.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> timeFullReplots(QCustomPlot *plot, int runs)
{
    std::vector<double> full;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        plot->replot();
        // nsecsElapsed / 1e6 keeps sub-millisecond precision; settle runs after the sample is
        // taken, so deferred paints stay out of it.
        full.push_back(timer.nsecsElapsed() / 1e6);
        settle();
    }
    return full;
}
