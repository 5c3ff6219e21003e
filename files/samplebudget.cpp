#include "files/samplebudget.h"

#include "data/logparam.h"
#include "platform/machinememory.h"

#include <QVector>

#include <limits>
#include <vector>

namespace {

QString gigabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (qint64(1) << 30), 'f', 1);
}

} // namespace

qint64 SampleBudget::parameterBytes()
{
    // The record with its heap header, its name of a few characters, its column
    // and its place in the list.
    return static_cast<qint64>(sizeof(LogParam) + 16 + 48 + sizeof(std::vector<double>) + sizeof(LogParam *));
}

SampleBudget::SampleBudget(qint64 parameterCount, qint64 rowCount)
    : SampleBudget(parameterCount, rowCount, usableMemoryBytes())
{
}

SampleBudget SampleBudget::forRows(qint64 rowCount) const
{
    return SampleBudget(parameters, rowCount, usable);
}

SampleBudget::SampleBudget(qint64 parameterCount, qint64 rowCount, qint64 usableBytes)
    : parameters(parameterCount), rows(rowCount), usable(usableBytes)
{
    // In floating point: a hostile header over many rows may plan past 2^63 bytes.
    const double bytes = static_cast<double>(parameters) * (static_cast<double>(rows) * 8 + parameterBytes());
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    planned = bytes >= static_cast<double>(most) ? most : static_cast<qint64>(bytes);
}

bool SampleBudget::fits() const
{
    return usable < 0 || planned <= usable;
}

QString SampleBudget::refusal() const
{
    return QStringLiteral("Недостаточно памяти для чтения файла: параметров %1, строк %2 — "
                          "нужно около %3 ГБ, а доступно %4 ГБ")
        .arg(parameters)
        .arg(rows)
        .arg(gigabytes(planned), gigabytes(usable));
}

