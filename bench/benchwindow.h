#ifndef VORANTIX_BENCHWINDOW_H
#define VORANTIX_BENCHWINDOW_H

// Shared by the bench cases that time the main window: synthetic parameters, the
// window shown at 1600 x 900, letting queued work happen, medians.

#include <QVector>

#include <functional>
#include <vector>

class LogParam;
class MainWindow;
class QCustomPlot;

// Parameters "P1", "P2", ... of `points` noisy sine samples each, from a fixed seed;
// parameter p has the wave's step per point `step(p)` and the layer `p % layers`.
QVector<LogParam *> *makeWaveParameters(int count, int points, unsigned seed, int layers,
                                        const std::function<double(int)> &step);

// Shows the window at 1600 x 900 and waits up to 5 s for it to be exposed.
void showBenchWindow(MainWindow &window);

// Lets the deferred widget paint of the previous step happen outside the timing.
void settle();

double median(std::vector<double> values);

// The times of `runs` full replots, in milliseconds.
std::vector<double> timeFullReplots(QCustomPlot *plot, int runs);

#endif
