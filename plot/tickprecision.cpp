#include "plot/tickprecision.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

void fitTickPrecision(QCPAxis *axis)
{
    const QCPRange range = axis->range();
    const double size = range.size();
    const double largest = std::max(std::abs(range.lower), std::abs(range.upper));
    int precision = 6;
    if (size > 0 && std::isfinite(size) && largest > 0 && std::isfinite(largest)) {
        const int ticks = std::max(1, axis->ticker()->tickCount());
        // The tick step is about range / ticks, with a mantissa such as 2.5 that
        // needs one digit more than its magnitude.
        const double step = size / ticks;
        const int needed = static_cast<int>(std::floor(std::log10(largest)) - std::floor(std::log10(step))) + 2;
        precision = std::clamp(needed, 6, 15);
    }
    if (axis->numberPrecision() != precision)
        axis->setNumberPrecision(precision);
}

void followTickPrecision(QCPAxis *axis)
{
    QObject::connect(axis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), axis,
                     [axis] { fitTickPrecision(axis); });
    fitTickPrecision(axis);
}

int keyLabelDecimals(double keyStep, double largestKey)
{
    const int fewest = 2;
    const double step = std::abs(keyStep);
    if (!(step > 0) || !std::isfinite(step))
        return fewest;
    // The last digit shown is no larger than the step. The allowance keeps a step
    // of 0.01 or 0.001 that misses its power of ten by a rounding error at 2 or 3.
    int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    const double largest = std::abs(largestKey);
    if (largest > 0 && std::isfinite(largest))
        decimals = std::min(decimals, 14 - static_cast<int>(std::floor(std::log10(largest))));
    return std::clamp(decimals, fewest, 15);
}
