#include "files/samplebudget.h"

#include "data/logparam.h"
#include "files/columnmemory.h"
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

qint64 SampleBudget::windowParameterBytes()
{
    // Its table row, its graph with its pen, selection decorator and books, its
    // legend item and its tracer: 2.4 to 2.5 KB a parameter, measured on logs of
    // 20,000 and 50,000 parameters opened in the main window.
    return 2560;
}

qint64 SampleBudget::drawnOpenBytes(qint64 samples)
{
    // The dialogs and the first replot (5 MB on a log of three rows), and the
    // reader's threads with their buffers, the graphs' sampling and the system's books
    // of the new pages, which grow with the log up to about 1.2 MB a reading thread:
    // 14 to 15 MB past the samples and the points on text logs of 6 to 90 million
    // samples read on 8 threads, 1 MB on a binary log of 24 million.
    constexpr qint64 least = qint64(8) << 20;
    // Looked up once: a read of rows that were not counted plans at every row.
    static const qint64 buffers =
        qMax<qint64>(qint64(16) << 20, (qint64(2) << 20) * static_cast<qint64>(ColumnMemory::usableCores()));
    return least + qBound<qint64>(0, samples, buffers / 2) * 2;
}

qint64 SampleBudget::graphPointLimit()
{
    // QVector's block: its header and its points within INT_MAX bytes.
    return (static_cast<qint64>(std::numeric_limits<int>::max()) - static_cast<qint64>(sizeof(QArrayData)))
           / graphPointBytes();
}

SampleBudget::SampleBudget(qint64 parameterCount, qint64 rowCount, Use plannedUse, qint64 loadedBytes)
    : SampleBudget(parameterCount, rowCount, plannedUse, loadedBytes, usableMemoryBytes())
{
}

SampleBudget SampleBudget::forRows(qint64 rowCount) const
{
    return SampleBudget(parameters, rowCount, use, givenBack, usable);
}

SampleBudget::SampleBudget(qint64 parameterCount, qint64 rowCount, Use plannedUse, qint64 loadedBytes,
                           qint64 usableBytes)
    : parameters(parameterCount),
      rows(rowCount),
      use(plannedUse),
      givenBack(plannedUse == Use::Drawn ? qMax<qint64>(0, loadedBytes) : 0),
      usable(usableBytes)
{
    // In floating point: a hostile header over many rows may plan past 2^63 bytes.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const auto saturated = [](double bytes) {
        return bytes >= static_cast<double>(most) ? most : static_cast<qint64>(bytes);
    };
    const double p = static_cast<double>(parameters);
    const double r = static_cast<double>(rows);
    const double read = p * (r * 8.0 + static_cast<double>(parameterBytes()));
    if (use != Use::Drawn) {
        planned = saturated(read);
        afterRead = 0;
        return;
    }
    const double later = p * (r * static_cast<double>(graphPointBytes()) + static_cast<double>(windowParameterBytes()));
    const double working = static_cast<double>(drawnOpenBytes(saturated(p * r)));
    planned = saturated(read + later + working);
    afterRead = saturated(later);
}

bool SampleBudget::tooLongToDraw() const
{
    return use == Use::Drawn && rows > graphPointLimit();
}

qint64 SampleBudget::availableBytes() const
{
    if (usable < 0)
        return -1;
    // Nothing past 2^63: both are below it, and the sum of two such is not.
    const qint64 back = qMin(givenBack, afterRead);
    return back > std::numeric_limits<qint64>::max() - usable ? std::numeric_limits<qint64>::max() : usable + back;
}

bool SampleBudget::fits() const
{
    if (tooLongToDraw())
        return false;
    return usable < 0 || planned <= availableBytes();
}

QString SampleBudget::refusal() const
{
    if (tooLongToDraw())
        return QStringLiteral("Файл слишком велик для показа: строк %1, а график параметра вмещает не больше %2 точек")
            .arg(rows)
            .arg(graphPointLimit());
    const qint64 room = availableBytes();
    QString needed = amount(planned, true, false);
    QString available = amount(room, false, false);
    if (needed == available) {
        needed = amount(planned, true, true);
        available = amount(room, false, true);
    }
    return QStringLiteral("Недостаточно памяти для чтения файла: параметров %1, строк %2 — "
                          "нужно около %3, а доступно %4")
        .arg(parameters)
        .arg(rows)
        .arg(needed, available);
}
