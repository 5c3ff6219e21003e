#include "files/samplebudget.h"

#include "data/logparam.h"
#include "platform/machinememory.h"

#include <QVector>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr qint64 gigabyte = qint64(1) << 30;
constexpr qint64 megabyte = qint64(1) << 20;

// An amount of memory in the user's words: from a gigabyte on in gigabytes with one
// decimal, below it in whole megabytes. What a plan needs rounds up there and what
// the machine has rounds down, so that a plan that does not fit never reads as one
// that does; the gigabytes round to the nearest tenth unless both amounts would then
// read the same.
QString amount(qint64 bytes, bool needed, bool strict)
{
    if (bytes < gigabyte) {
        const double units = static_cast<double>(bytes) / megabyte;
        return QString::number(needed ? std::ceil(units) : std::floor(units), 'f', 0) + QStringLiteral(" МБ");
    }
    const double units = static_cast<double>(bytes) / gigabyte;
    const double shown = !strict ? units : needed ? std::ceil(units * 10) / 10 : std::floor(units * 10) / 10;
    return QString::number(shown, 'f', 1) + QStringLiteral(" ГБ");
}

} // namespace

qint64 SampleBudget::parameterBytes()
{
    // The record with its heap header, its name of a few characters, its column
    // and its place in the list.
    return static_cast<qint64>(sizeof(LogParam) + 16 + 48 + sizeof(std::vector<double>) + sizeof(LogParam *));
}

qint64 SampleBudget::graphPointBytes()
{
    // QCPGraphData: a key and a value.
    return 2 * static_cast<qint64>(sizeof(double));
}

qint64 SampleBudget::drawnOpenBytes()
{
    // The reader's threads with their buffers, the graphs' sampling threads, the
    // first replot and the system's books of the new pages: 20 to 30 MB past the
    // samples and the points, measured on opens of 12 and of 24 million samples
    // inside a memory cgroup, with room to spare.
    return qint64(64) << 20;
}

SampleBudget::SampleBudget(qint64 parameterCount, qint64 rowCount, Use plannedUse)
    : SampleBudget(parameterCount, rowCount, plannedUse, usableMemoryBytes())
{
}

SampleBudget SampleBudget::forRows(qint64 rowCount) const
{
    return SampleBudget(parameters, rowCount, use, usable);
}

SampleBudget::SampleBudget(qint64 parameterCount, qint64 rowCount, Use plannedUse, qint64 usableBytes)
    : parameters(parameterCount), rows(rowCount), use(plannedUse), usable(usableBytes)
{
    // In floating point: a hostile header over many rows may plan past 2^63 bytes.
    const bool drawn = use == Use::Drawn;
    const double perSample = drawn ? 8.0 + static_cast<double>(graphPointBytes()) : 8.0;
    const double bytes = static_cast<double>(parameters) * (static_cast<double>(rows) * perSample + parameterBytes())
                         + (drawn ? static_cast<double>(drawnOpenBytes()) : 0.0);
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    planned = bytes >= static_cast<double>(most) ? most : static_cast<qint64>(bytes);
}

bool SampleBudget::fits() const
{
    return usable < 0 || planned <= usable;
}

QString SampleBudget::refusal() const
{
    QString needed = amount(planned, true, false);
    QString available = amount(usable, false, false);
    if (needed == available) {
        needed = amount(planned, true, true);
        available = amount(usable, false, true);
    }
    return QStringLiteral("Недостаточно памяти для чтения файла: параметров %1, строк %2 — "
                          "нужно около %3, а доступно %4")
        .arg(parameters)
        .arg(rows)
        .arg(needed, available);
}
