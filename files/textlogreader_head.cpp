// The head analysis of the text reader, in its steps: the head read, its code page,
// the delimiter, the data start and the layout taken from the header line.
#include "files/textlogreader.h"
#include "data/logcategories.h"

#include "files/csvscan.h"
#include "platform/codepage.h"

#include <QDebug>
#include <QIODevice>
#include <QTextCodec>
#include <QTime>

#include <vector>

namespace {

bool isAscii(const char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

bool isValidUtf8(const char *data, int size)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    utf8->toUnicode(data, size, &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

TextLogReader::Status TextLogReader::readHead(QIODevice &device, Head &head, Layout &layout, QString &deviceError)
{
    layout.size = device.size();
    pending.clear();
    head.start = 0;
    if (options.scopeLayout == TextLogOptions::ScopeLayout::LeCroy) {
        const Status passed = passLecroyHeader(device, head, deviceError);
        if (passed != Status::Read)
            return passed;
    }
    // The head: the first lines, read in blocks, at most `headLimit` bytes of them;
    // what is read beyond them stays in `pending` for the row pass. Each block is
    // searched for line feeds once, from where the search stopped before.
    const int start = head.start;
    int lines = 0;
    int lastLineEnd = start;
    int scanned = start;
    bool complete = false;
    bool atEnd = false;
    std::vector<char> block(static_cast<size_t>(qMin(blockSize, 1 << 20)));
    for (;;) {
        while (!complete) {
            const int nl = pending.indexOf('\n', scanned);
            if (nl < 0 || nl - start >= headLimit) {
                scanned = pending.size();
                break;
            }
            scanned = nl + 1;
            lastLineEnd = scanned;
            complete = ++lines == headLines;
        }
        if (complete || pending.size() - start >= headLimit)
            break;
        const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
        if (n < 0) {
            deviceError = device.errorString();
            return Status::ReadFailed;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        pending.append(block.data(), static_cast<int>(n));
    }
    layout.restPosition = device.isSequential() ? -1 : device.pos();
    // At the end of the file its last line counts even without a line end; where the
    // byte bound stops the head, only its whole lines do.
    head.end = complete || !atEnd ? lastLineEnd : pending.size();
    head.firstLineCut = !complete && !atEnd && lastLineEnd == start;
    head.bom = start > 0 ? start : qMin(head.end, CodePage::bomLength(pending.left(4)));
    return Status::Read;
}

void TextLogReader::chooseCodePage(Head &head)
{
    const char *data = pending.constData() + head.bom;
    const int size = head.end - head.bom;
    if (isAscii(data, size))
        codec = nullptr;
    else if (isValidUtf8(data, size))
        codec = QTextCodec::codecForName("UTF-8");
    else
        codec = CodePage::codec();
    head.lines = decodeLines(pending.mid(head.start, head.end - head.start), headLines);
}

TextLogReader::Status TextLogReader::detectDelimiter(const Head &head, Layout &layout) const
{
    const QStringList &text = head.lines;

    layout.format = Format::Auto;
    const QString first = text.value(0);
    const int semicolon = first.indexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        const QString firstCell = first.left(semicolon);
        if (firstCell == QStringLiteral("№ точки") || firstCell == QLatin1String("Ticks(X)")) {
            layout.format = Format::Log;
            layout.delimiterText = QStringLiteral(";");
            layout.threshold = first.count(QLatin1Char(';')) + 1;
            return Status::Read;
        }
    }

    const int n = text.size();
    int c1 = 0, c2 = 0, c3 = 0;
    QString d1, d2, d3;
    if (options.delimiter) {
        // The delimiter the user named; the threshold by the same rule as for a
        // detected one, from its counts in the last three head lines.
        d1 = d2 = d3 = QString(QLatin1Char(options.delimiter));
        c1 = n >= 1 ? text.at(n - 1).count(d1) : 0;
        c2 = n >= 2 ? text.at(n - 2).count(d1) : 0;
        c3 = n >= 3 ? text.at(n - 3).count(d1) : 0;
    } else {
        d1 = ::detectDelimiter(n >= 1 ? text.at(n - 1) : QString(), c1);
        d2 = ::detectDelimiter(n >= 2 ? text.at(n - 2) : QString(), c2);
        d3 = ::detectDelimiter(n >= 3 ? text.at(n - 3) : QString(), c3);
    }
    if (c1 > c2) {
        layout.delimiterText = d1;
        layout.threshold = c1;
    } else if (c2 > c3) {
        layout.delimiterText = d2;
        layout.threshold = c2;
    } else if (c3 > 0) {
        layout.delimiterText = d3;
        layout.threshold = c3;
    }
    if (layout.delimiterText.isEmpty())
        return head.firstLineCut ? Status::NoDataLine : Status::NoDelimiter;
    return Status::Read;
}

QString TextLogReader::Layout::headerCell(int cell) const
{
    return generatedHeader ? generatedHeaderCell(cell) : headerCells.at(cell);
}

TextLogReader::Status TextLogReader::findDataStart(const Head &head, Layout &layout) const
{
    const int line = findDataLine(head.lines, layout.delimiterText, layout.threshold);
    if (line < 0)
        return Status::NoDataLine;
    layout.skipped = line;
    layout.delimiter = layout.delimiterText.at(0).toLatin1();
    const QString header = line > 0 ? head.lines.at(line - 1) : QString();
    layout.generatedHeader = header.isEmpty();
    if (!layout.generatedHeader)
        layout.headerCells = header.split(layout.delimiterText.at(0), Qt::KeepEmptyParts);
    // The generated header's text is made only for the debug output.
    qCDebug(lcFiles) << "Header:"
                     << (layout.generatedHeader ? generatedHeader(layout.delimiterText, layout.threshold) : header);
    qCDebug(lcFiles) << "Data:" << head.lines.at(line);

    int offset = head.bom;
    for (int i = 0; i < layout.skipped; ++i)
        offset = pending.indexOf('\n', offset) + 1;
    layout.dataOffset = offset;
    return Status::Read;
}

TextLogReader::Status TextLogReader::takeLayout(Layout &layout) const
{
    const int cells = layout.headerCellCount();
    if (cells == 1)
        return Status::OneHeaderCell;
    if (layout.headerCell(1) == QStringLiteral("Время, мсек")) {
        layout.format = Format::Log;
        layout.leading = 2;
        layout.keysInMsec = 1;
    } else if (layout.headerCell(0) == QLatin1String("Ticks(X)")) {
        layout.format = Format::Log;
        layout.leading = 2;
        layout.keysInMsec = 0;
    } else {
        layout.leading = 1;
        layout.keysInMsec = options.keysInSeconds ? 0 : 1;
        // A plain change log counts its time in seconds; keys in seconds keep it.
        if (options.logType == TextLogOptions::LogType::Change && !options.keysInSeconds)
            layout.keyFactor = 1000;
    }
    if (options.generatedAxis)
        --layout.leading;
    if (layout.leading >= cells)
        return Status::NoParameterColumn;
    layout.timeColumn = layout.format == Format::Log ? 1 : 0;
    qCDebug(lcFiles) << "start:" << QTime::currentTime();
    return Status::Read;
}
