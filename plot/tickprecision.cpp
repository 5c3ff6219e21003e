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
