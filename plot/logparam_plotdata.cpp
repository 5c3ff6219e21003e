#include "data/logparam.h"

#include <qcustomplot.h>

#include <cmath>

QSharedPointer<QCPGraphDataContainer> LogParam::data()
{
    if (!graphData)
        graphData.reset(new QCPGraphDataContainer);
    if (!dirty)
        return graphData;
    clampRange();
    // The old points are let go before the new ones are made: clear() keeps their
    // room, and a rebuild would hold two copies of the parameter's points at once.
    graphData->set(QVector<QCPGraphData>());
    if (count > 0) {
        QVector<QCPGraphData> points;
        points.reserve(count);
        int k = 0;
        const double divisor = std::pow(2.0, iq);
        auto add = [&](int sample, double key) {
            double value = samples[static_cast<size_t>(sample)] * multiplier;
            if (iqEnabled)
                value /= divisor;
            points.append(QCPGraphData(key, value));
        };
        if (scan == begin) {
            for (int i = begin; i <= end; ++i)
                add(i, i * keyStep + keyOffset);
        } else {
            for (int i = scan; i <= end; ++i, ++k)
                add(i, k * keyStep + keyOffset);
            for (int i = begin; i < scan; ++i, ++k)
                add(i, k * keyStep + keyOffset);
        }
        if (keyStep >= 0) {
            // Keys rise (or stay) with the point number: the points are already in order.
            graphData->add(points, true);
        } else {
            // Falling keys: one at a time, as the container orders them itself.
            for (const QCPGraphData &point : qAsConst(points))
                graphData->add(point);
        }
    }
    dirty = false;
    return graphData;
}
