#include "data/logparam.h"

#include "data/configentry.h"
#include "data/slabpool.h"

#include <cmath>
#include <limits>

const QStringList defaultGraphColours = {
    QStringLiteral("#ff0000"), QStringLiteral("#0000ff"), QStringLiteral("#4caf50"),
    QStringLiteral("#e91e63"), QStringLiteral("#03a9f4"), QStringLiteral("#8bc34a"),
    QStringLiteral("#9c27b0"), QStringLiteral("#00bcd4"), QStringLiteral("#cddc39"),
    QStringLiteral("#673ab7"), QStringLiteral("#009688"), QStringLiteral("#ffeb3b"),
    QStringLiteral("#3f51b5"), QStringLiteral("#ff5722"), QStringLiteral("#795548")};

std::atomic<int> graphColourIndex{0};

// Under AddressSanitizer every parameter is a heap block of its own, so that a
// parameter leaked, or used after it was deleted, is still found.
#if defined(__SANITIZE_ADDRESS__)
#define VORANTIX_PARAMS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORANTIX_PARAMS_ON_HEAP 1
#endif
#endif

namespace {

#ifndef VORANTIX_PARAMS_ON_HEAP
// Never destroyed: a parameter deleted late in the exit still has its pool.
SlabPool &paramPool()
{
    static SlabPool *pool = new SlabPool(sizeof(LogParam));
    return *pool;
}
#endif

} // namespace

void *LogParam::operator new(size_t size)
{
#ifndef VORANTIX_PARAMS_ON_HEAP
    if (size == sizeof(LogParam))
        return paramPool().take();
#endif
    return ::operator new(size);
}

void LogParam::operator delete(void *param, size_t size)
{
#ifndef VORANTIX_PARAMS_ON_HEAP
    if (size == sizeof(LogParam)) {
        paramPool().give(param);
        return;
    }
#endif
    (void)size;
    ::operator delete(param);
}

QColor LogParam::takeDefaultColour()
{
    const int size = defaultGraphColours.size();
    int taken = graphColourIndex.load();
    int next;
    do {
        // A counter set from outside to a stray value still yields a valid colour.
        if (taken < 0 || taken >= size)
            taken = 0;
        next = taken + 1 == size ? 0 : taken + 1;
    } while (!graphColourIndex.compare_exchange_weak(taken, next));
    // The names are parsed once, not once a parameter.
    static const QVector<QColor> colours = [] {
        QVector<QColor> parsed;
        for (const QString &name : defaultGraphColours)
            parsed.append(QColor(name));
        return parsed;
    }();
    return colours.at(taken);
}

LogParam::LogParam()
    : colour(takeDefaultColour())
{
    // No reservation here: the readers count the rows first and hand the samples
    // over sized exactly (setSamples); a wide file has many columns of few rows.
}

void LogParam::addValue(double value)
{
    samples.push_back(value);
    end = count;
    ++count;
}

void LogParam::setSamples(std::vector<double> &&values)
{
    samples = std::move(values);
    count = static_cast<int>(samples.size());
    begin = 0;
    end = count > 0 ? count - 1 : 0;
    scan = 0;
    dirty = true;
}

void LogParam::appendTime(const QDateTime &stamp)
{
    timeStamps.append(stamp);
}

void LogParam::clampRange()
{
    const int last = nSamples() - 1;
    if (last < 0) {
        begin = end = scan = 0;
        count = 0;
        return;
    }
    begin = qBound(0, begin, last);
    end = qBound(begin, end, last);
    scan = qBound(begin, scan, end);
    count = end - begin + 1;
}

void LogParam::setRange(int newBegin, int newEnd, int newScan)
{
    begin = newBegin;
    end = newEnd;
    scan = newScan;
    clampRange();
    dirty = true;
}

void LogParam::setScan(int newScan)
{
    scan = newScan;
    clampRange();
    dirty = true;
}

void LogParam::setPwmRate(int pointsPerSecond)
{
    if (pointsPerSecond > 0)
        keyStep = (keysInMsec ? 1000.0 : 1.0) / pointsPerSecond;
    dirty = true;
}

int LogParam::shownPointsPerSecond() const
{
    if (keyStep == 0)
        return -1;
    const double rate = (keysInMsec ? 1000.0 : 1.0) / keyStep;
    if (!std::isfinite(rate))
        return -1;
    // A step taken from two time stamps misses its rate by a rounding error:
    // 1 / 4e-7 is 2499999.9999999995, which is 2500000 points.
    const double nearest = std::round(rate);
    const double whole = std::fabs(rate - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(rate)) ? nearest
                                                                                                : std::trunc(rate);
    if (whole <= 0)
        return 0;
    if (whole >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

void LogParam::applyConfig(const ConfigEntry &entry)
{
    enabled = entry.enabled;
    name = entry.name;
    colour = entry.colour;
    iqEnabled = entry.iqEnabled;
    iq = entry.iq;
    multiplier = entry.multiplier;
    altAxis = entry.altAxis;
    dataType = entry.dataType;
    dirty = true;
}

void LogParam::formatValue(double value, const QString &format)
{
    const bool hex = format == QLatin1String("Hex");
    const bool bits = format == QLatin1String("Bits");
    if (format == QLatin1String("Double")) {
        valueText = QString::number(value, 'f', 4);
        return;
    }
    if (!hex && !bits)
        return;
    quint16 n = 0;
    if (std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0)
        n = static_cast<quint16>(static_cast<qint32>(value) & 0xFFFF);
    if (hex) {
        valueText = QStringLiteral("0x") + QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper();
        return;
    }
    const QString digits = QStringLiteral("%1").arg(n, 16, 2, QLatin1Char('0'));
    valueText = digits.mid(0, 4) + QLatin1Char(' ') + digits.mid(4, 4) + QLatin1Char(' ')
                + digits.mid(8, 4) + QLatin1Char(' ') + digits.mid(12, 4) + QLatin1Char('b');
}

double LogParam::indexOfKey(double key) const
{
    if (keyStep == 0 || !std::isfinite(keyStep))
        return 0;
    return (key - keyOffset) / keyStep;
}

// The key of the point at a position of the shown range, as the plot data gives it.
double LogParam::positionKey(int position) const
{
    if (scan == begin)
        return (begin + position) * keyStep + keyOffset;
    return position * keyStep + keyOffset;
}

double LogParam::startKey() const
{
    return pointKey(0);
}

double LogParam::lastKey() const
{
    return pointKey(count - 1);
}

int LogParam::nPoints() const
{
    return count;
}

int LogParam::nSamples() const
{
    return static_cast<int>(samples.size());
}

// The plot data holds its points sorted by key: with a falling step the last
// position comes first.
double LogParam::pointKey(int point) const
{
    if (count <= 0 || samples.empty())
        return 0.0;
    point = qBound(0, point, count - 1);
    return positionKey(keyStep < 0 ? count - 1 - point : point);
}

double LogParam::pointVal(int point) const
{
    if (count <= 0 || samples.empty())
        return 0.0;
    long long offset = (static_cast<long long>(point) + scan - begin) % count;
    if (offset < 0)
        offset += count;
    const long long index = begin + offset;
    if (index < 0 || index >= static_cast<long long>(samples.size()))
        return 0.0;
    return samples[static_cast<size_t>(index)];
}

QDateTime LogParam::dateTimeAt(double position) const
{
    const double shifted = position + 0.5;
    if (!std::isfinite(shifted) || shifted <= -1.0 || shifted >= 2147483647.0)
        return QDateTime();
    const int i = static_cast<int>(shifted);
    if (timeStamps.isEmpty() || i < 0 || i >= timeStamps.size())
        return QDateTime();
    return timeStamps.at(i);
}
