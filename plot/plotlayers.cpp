/*
 * Finds parts of a QCustomPlot by walking its children, layout and drawing layers instead of
 * keeping pointers to them, and converts doubles to int within range.
 */
#include "plot/plotlayers.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace PlotLayers {

QCPLegend *legendOf(QCPAxisRect *layer)
{
    // Null for a null layer or an empty inset layout; qobject_cast also gives null when element 0
    // is not a legend.
    if (!layer || layer->insetLayout()->elementCount() == 0)
        return nullptr;
    return qobject_cast<QCPLegend *>(layer->insetLayout()->elementAt(0));
}

void clearLegends(QCustomPlot *plot)
{
    for (QCPAxisRect *layer : plot->findChildren<QCPAxisRect *>()) {
        if (QCPLegend *legend = legendOf(layer))
            legend->clearItems();
    }
}

bool isPresent(QCustomPlot *plot, QCPAxisRect *layer)
{
    // axisRects lists only the rects in the plot's main layout, while findChildren above also
    // reaches rects taken out of it.
    return layer && plot->axisRects().contains(layer);
}

QList<QCPItemTracer *> tracers(QCustomPlot *plot)
{
    QList<QCPItemTracer *> result;
    QCPLayer *layer = plot->layer(QStringLiteral("tracers"));
    // Without that layer the list is empty.
    if (!layer)
        return result;
    for (QCPLayerable *child : layer->children()) {
        if (auto *tracer = qobject_cast<QCPItemTracer *>(child))
            result.append(tracer);
    }
    return result;
}

int truncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Compared as doubles before the cast: 3e9 gives the int maximum, -3e9 the minimum, 2.9 gives
    // 2 and -2.9 gives -2.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace PlotLayers
