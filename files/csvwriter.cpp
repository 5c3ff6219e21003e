/*
 * Writes the parameters as ';'-separated text. The first line is the header in the code page. Each
 * point then becomes one line: its index, its key, and one cell per parameter. With formulas, each
 * cell holds "= value / 2^iq * multiplier" instead of the bare value. Numbers are formatted in
 * place inside room reserved from the ExportSink, and their full stop is swapped for the regional
 * separator. A cancel is checked before each row. No end marker follows the last row.
 */
#include "files/csvwriter.h"

#include "data/logparam.h"
#include "files/exportrows.h"
#include "files/exportsink.h"
#include "files/progresspoll.h"
#include "files/numberformat.h"
#include "platform/codepage.h"

#include <QStringList>

#include <charconv>
#include <cstring>

namespace {

// A number in 'g' with 10 digits, its full stop replaced by the separator.
char *number(char *out, double value, const QByteArray &separator)
{
    // Up to 10 significant digits; last points past the written number.
    char *last = NumberFormat::general(out, value, 10);
    if (separator.size() == 1 && separator.at(0) == '.')
        return last;
    // The search stays within this number; one without a point, such as "42", is left unchanged.
    char *point = static_cast<char *>(std::memchr(out, '.', static_cast<size_t>(last - out)));
    if (!point)
        return last;
    // A one-byte separator replaces the point in place, so "3.25" becomes "3,25".
    if (separator.size() == 1) {
        *point = separator.at(0);
        return last;
    }
    // A longer separator moves the digits after the point right by its extra length before it is
    // copied in; cellRoom leaves room for this.
    const size_t tail = static_cast<size_t>(last - point - 1);
    std::memmove(point + separator.size(), point + 1, tail);
    std::memcpy(point, separator.constData(), static_cast<size_t>(separator.size()));
    return point + separator.size() + tail;
}

// What follows the value in a formula cell: " / 2^iq * multiplier", the divisor 1
// when iq is off, the multiplier with 6 digits and always a full stop.
QByteArray formulaTail(const LogParam *p)
{
    // With iq 15 this gives " / 2^15 * …" when iq is on and " / 1^15 * …" when it is off; a null
    // parameter gives " / 1^0 * 1".
    return QByteArray(" / ") + (p && p->iqEnabled ? "2" : "1") + '^' + QByteArray::number(p ? p->iq : 0) + " * "
           + NumberFormat::toBytes(p ? p->multiplier : 1.0, 'g', 6);
}

} // namespace

CsvWriter::Result CsvWriter::write(QIODevice &device, const QVector<LogParam *> &parameters,
                                   const QByteArray &separator, bool formulas, ProgressPoll *progress)
{
    Result result;
    ExportSink sink(device);

    QStringList header{QStringLiteral("№ точки"), QStringLiteral("Время, мсек")};
    for (const LogParam *p : parameters)
        header.append(p ? p->name : QString());
    sink.append(CodePage::encode(header.join(QLatin1Char(';'))));
    sink.append("\n", 1);

    // The tails are built once per parameter, and the widest one sizes every cell's reservation.
    std::vector<QByteArray> tails;
    int widest = 0;
    if (formulas) {
        for (const LogParam *p : parameters) {
            tails.push_back(formulaTail(p));
            widest = qMax(widest, tails.back().size());
        }
    }
    // The 8 extra bytes cover the ';', the "= " and some slack.
    const int cellRoom = NumberFormat::bufferSize + separator.size() + widest + 8;

    ExportRows rows(parameters);
    const int n = rows.count();
    for (int j = 0; j < n; ++j) {
        if (progress && progress->cancelled()) {
            result.cancelled = true;
            break;
        }
        // Room for the index and the key cell: an int takes at most 11 characters, so the 16-byte
        // bound of to_chars holds.
        char *out = sink.room(2 * cellRoom);
        out = std::to_chars(out, out + 16, j).ptr;
        *out++ = ';';
        out = number(out, rows.key(j), separator);
        sink.advance(out);
        // The values of point j, one per parameter in parameter order.
        const double *values = rows.next();
        for (int i = 0; i < parameters.size(); ++i) {
            out = sink.room(cellRoom);
            *out++ = ';';
            if (formulas) {
                *out++ = '=';
                *out++ = ' ';
                out = number(out, values[i], separator);
                const QByteArray &tail = tails[static_cast<size_t>(i)];
                std::memcpy(out, tail.constData(), static_cast<size_t>(tail.size()));
                out += tail.size();
            } else {
                out = number(out, values[i], separator);
            }
            sink.advance(out);
        }
        out = sink.room(1);
        *out++ = '\n';
        sink.advance(out);
        ++result.rows;
        // The row is counted before the failure check, so a failed row still counts.
        if (sink.failed())
            break;
        if (progress)
            progress->report(rows.percent(j));
    }
    // The flush pushes the last bytes, and its failure is reported too.
    sink.flush();
    result.writeFailed = sink.failed();
    return result;
}
