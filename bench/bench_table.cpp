// The table case: the main window at 1600 x 900 (offscreen unless a display is
// set) with 300 parameters of 100,000 points each on 8 layers. Reports the median
// of 20 runs of each user action on the table (a column-0 click, AllOn, AllOff,
// Redraw layout), each as a multiple of one full replot, and the replots each
// action caused.
#include "benchregistry.h"
#include "benchwindow.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QWindow>

#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int parameterCount = 300;
constexpr int layerCount = 8;
constexpr int defaultPoints = 100000;
constexpr int runs = 20;

struct Result
{
    double ms = 0;
    double replots = 0;
};

// Times one action (set-up not timed), queued work included.
Result measure(QCustomPlot *plot, const std::function<void()> &setUp, const std::function<void()> &action)
{
    std::vector<double> times;
    int replots = 0;
    const QMetaObject::Connection counter =
        QObject::connect(plot, &QCustomPlot::afterReplot, plot, [&replots] { ++replots; });
    int total = 0;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        setUp();
        settle();
        replots = 0;
        timer.start();
        action();
        settle();
        times.push_back(timer.nsecsElapsed() / 1e6);
        total += replots;
    }
    QObject::disconnect(counter);
    return {median(times), double(total) / runs};
}

int runTableBench(const QStringList &args)
{
    const int points = args.isEmpty() ? defaultPoints : qMax(2, args.first().toInt());
    MainWindow window;
    showBenchWindow(window);

    std::unique_ptr<QVector<LogParam *>> list(
        makeWaveParameters(parameterCount, points, 20251215, layerCount, [](int p) { return (p % 17 + 1) * 1e-4; }));
    window.model->setParameters(list.get());
    settle();

    auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    auto *allOn = window.findChild<QAbstractButton *>(QStringLiteral("AllOn_pushButton"));
    auto *allOff = window.findChild<QAbstractButton *>(QStringLiteral("AllOff_pushButton"));
    auto *redraw = window.findChild<QAction *>(QStringLiteral("actionRedraw_layout"));
    if (!plot || !allOn || !allOff || !redraw) {
        std::fprintf(stderr, "table: plot, buttons or Redraw layout not found\n");
        return 1;
    }
    QElapsedTimer stackTimer;
    stackTimer.start();
    redraw->trigger();
    const qint64 stacked = stackTimer.elapsed();
    settle();

    const double fullMs = median(timeFullReplots(plot, runs));

    DataModel *model = window.model;
    // A click in column 0 toggles a row through the model, as the delegate does;
    // every run switches row 5 off again from the all-on state.
    const QModelIndex cell = model->index(5, DataModel::ColEnabled);
    const Result click = measure(
        plot, [&] { allOn->click(); },
        [&] { model->setData(cell, !cell.data(Qt::CheckStateRole).toBool(), Qt::CheckStateRole); });
    const Result on = measure(plot, [&] { allOff->click(); }, [&] { allOn->click(); });
    const Result off = measure(plot, [&] { allOn->click(); }, [&] { allOff->click(); });
    const Result rebuild = measure(plot, [&] { allOn->click(); }, [&] { redraw->trigger(); });

    std::printf("table: %d parameters x %d points on %d layers (%d present), plot %dx%d, %s\n", parameterCount,
                points, layerCount, plot->axisRectCount(), plot->width(), plot->height(),
                qPrintable(QGuiApplication::platformName()));
    std::printf("table: first Redraw layout %lld ms; full replot median %.2f ms of %d\n",
                static_cast<long long>(stacked), fullMs, runs);
    auto report = [fullMs](const char *name, const Result &r) {
        std::printf("table: %-16s median %8.2f ms = %5.2f full replots (%.1f replots per action)\n", name, r.ms,
                    r.ms / fullMs, r.replots);
    };
    report("column-0 click", click);
    report("AllOn", on);
    report("AllOff", off);
    report("Redraw layout", rebuild);
    std::fflush(stdout);
    return 0;
}

BenchCase tableCase("table", "Parameter table actions: click, AllOn, AllOff, Redraw layout", &runTableBench);

} // namespace
