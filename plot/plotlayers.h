#ifndef VORANTIX_PLOTLAYERS_H
#define VORANTIX_PLOTLAYERS_H

#include <QList>

class QCustomPlot;
class QCPAxisRect;
class QCPItemTracer;
class QCPLegend;

// Small look-ups over the main window's plot that several of its concerns share.
namespace PlotLayers {

// The legend of a layer: element 0 of its inset layout.
QCPLegend *legendOf(QCPAxisRect *layer);
// Empties the legend of every layer, taken-out layers too, each in one step (a
// legend lays itself out again after every single removal).
void clearLegends(QCustomPlot *plot);
// A layer is present while it sits in the plot layout; taken-out layers are not.
bool isPresent(QCustomPlot *plot, QCPAxisRect *layer);
// The tracers on the drawing layer "tracers", in row order.
QList<QCPItemTracer *> tracers(QCustomPlot *plot);
// A double as an int without undefined behaviour: truncated toward zero, clamped
// to the int range, 0 for NaN.
int truncatedInt(double value);

} // namespace PlotLayers

#endif
