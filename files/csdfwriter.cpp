/*
 * Builds CSDF text from the parameters. The header is assembled whole in one byte array. After it,
 * each point is streamed through an ExportSink, whose room is reserved, filled in place by
 * NumberFormat and then advanced. ExportRows supplies the keys and, point by point, the values of
 * every parameter. A cancel is checked before each point. A failed sink stops the loop after the
 * current point.
 */
#include "files/csdfwriter.h"

#include "data/logparam.h"
#include "files/configfile.h"
#include "files/exportrows.h"
#include "files/exportsink.h"
#include "files/progresspoll.h"
#include "files/numberformat.h"
#include "platform/codepage.h"

#include <QStringList>

#include <charconv>
#include <cstring>

namespace {

// Scientific notation with `precision` digits after the point, as bytes.
QByteArray exponent(double value, int precision)
{
    return NumberFormat::toBytes(value, 'e', precision);
}

// Lines 1 to 11. The values go in as they are: a source name holding "%2" stays
// "%2", unlike with a chain of QString::arg.
QByteArray header(const ExportRows &rows, const QVector<LogParam *> &parameters, const QString &sourceName,
                  const QDateTime &now)
{
    const int n = rows.count();
    const double firstKey = rows.key(0);
    // Index n - 1 is the last point; with no points, both ends read index 0.
    const double lastKey = rows.key(n > 0 ? n - 1 : 0);
    QStringList names;
    // Each name is quoted as '"U1"'. A null parameter gives '""' but still counts in NODES.
    for (const LogParam *p : parameters)
        names.append(QStringLiteral("'\"") + (p ? p->name : QString()) + QStringLiteral("\"'"));

    QByteArray text("#H\n");
    text += "SOURCE='ADVANCED ANALYSIS OPTIMIZER' VERSION='PROG_VERSION_STR'\n";
    text += "TITLE='** CSDF File generated from " + CodePage::encode(sourceName) + "  **'\n";
    // The time is 24-hour with seconds; the month and day have no leading zeros.
    text += "TIME='" + now.time().toString(QStringLiteral("hh:mm:ss")).toLatin1() + "' DATE='"
            + now.date().toString(QStringLiteral("M/d/yyyy")).toLatin1() + "' TEMPERATURE='27'\n";
    text += "ANALYSIS='Transient Analysis' SERIALNO=''\n";
    text += "COMPLEXVALUES='NO' NODES='" + QByteArray::number(parameters.size()) + "'\n";
    text += "SWEEPVAR='Time' SWEEPMODE='VAR_STEP'\n";
    text += "XBEGIN='" + exponent(firstKey, 6) + "' XEND='" + exponent(lastKey, 6) + "'\n";
    text += "FORMAT='0 VOLTSorAMPS;EFLOAT : NODEorBRANCH;NODE '\n";
    text += "#N\n";
    text += CodePage::encode(names.join(QLatin1Char(' ')));
    text += '\n';
    return text;
}

} // namespace

QString CsdfWriter::unfitName(const QVector<LogParam *> &parameters)
{
    // Null entries are skipped. The first offending name is reported with its 1-based position, so
    // the third parameter reads "3".
    for (int i = 0; i < parameters.size(); ++i) {
        const LogParam *p = parameters.at(i);
        if (p && (p->name.contains(QLatin1Char('\n')) || p->name.contains(QLatin1Char('\r'))))
            return QStringLiteral("название %1-го параметра \"%2\" содержит перевод строки, а в файле CSDF все "
                                  "названия стоят в одной строке")
                .arg(QString::number(i + 1), ConfigFile::nameAsShown(p->name));
    }
    return QString();
}

CsdfWriter::Result CsdfWriter::write(QIODevice &device, const QVector<LogParam *> &parameters,
                                     const QString &sourceName, const QDateTime &now,
                                     ProgressPoll *progress)
{
    Result result;
    ExportSink sink(device);
    ExportRows rows(parameters);
    sink.append(header(rows, parameters, sourceName, now));

    // " N\n" after every key.
    const QByteArray nodes = ' ' + QByteArray::number(parameters.size()) + '\n';
    const int n = rows.count();
    const int columns = parameters.size();
    for (int i = 0; i < n; ++i) {
        if (progress && progress->cancelled()) {
            result.cancelled = true;
            break;
        }
        // The reservation covers the three bytes of "#C ", the key and the node text, so the
        // writes below fit before advance.
        char *out = sink.room(NumberFormat::bufferSize + nodes.size() + 3);
        *out++ = '#';
        *out++ = 'C';
        *out++ = ' ';
        out = NumberFormat::scientific(out, rows.key(i), 7);
        std::memcpy(out, nodes.constData(), static_cast<size_t>(nodes.size()));
        sink.advance(out + nodes.size());
        // The values of this point, one per parameter in parameter order; the value line follows
        // the "#C" line.
        const double *values = rows.next();
        for (int c = 0; c < columns; ++c) {
            // Each value reserves a number plus one byte for the space, or for the newline after
            // the last value.
            out = sink.room(NumberFormat::bufferSize + 1);
            out = NumberFormat::fixed(out, values[c], 7);
            *out++ = c + 1 < columns ? ' ' : '\n';
            sink.advance(out);
        }
        // With no parameters an empty value line is still written, so every record keeps two
        // lines.
        if (columns == 0)
            sink.append("\n", 1);
        // A point counts once its bytes are handed to the sink, even if that write then failed.
        ++result.points;
        if (sink.failed())
            break;
        if (progress)
            progress->report(rows.percent(i));
    }
    // The terminator is appended after a cancel or a failure break as well.
    sink.append("#;\n", 3);
    sink.flush();
    // Checked after the flush, so a failure of the final write is counted.
    result.writeFailed = sink.failed();
    return result;
}
