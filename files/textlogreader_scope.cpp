// The text reader's oscilloscope files: CR-only line ends (as older tools resave a
// capture), the header block of a LeCroy ASCII export and the Tektronix TDS/TBS
// 6-column layout.
#include "files/textlogreader.h"

#include "data/logcategories.h"
#include "files/lecroymerger.h"
#include "files/numberparse.h"
#include "files/progresspoll.h"
#include "files/textlogreader_row.h"
#include "platform/codepage.h"

#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A view of a device whose line ends are CR only, with every CR handed out as LF:
// the reader's scans all end lines at LF. Positions and size are the source's.
class CrLineEnds : public QIODevice
{
public:
    explicit CrLineEnds(QIODevice &from)
        : source(from)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return source.size(); }
    bool seek(qint64 position) override { return QIODevice::seek(position) && source.seek(position); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = source.read(data, maxSize);
        if (n < 0)
            setErrorString(source.errorString());
        else
            std::replace(data, data + n, '\r', '\n');
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &source;
};

// The device, at its start, holds CR and no LF at all. Its first block decides most
// files at once: an LF in it, or no CR, and the file is read as it stands; else the
// rest is searched for an LF. The device is left at its start.
bool onlyCrLineEnds(QIODevice &device)
{
    if (device.isSequential())
        return false;
    // An LF among the first bytes decides almost every file.
    if (device.peek(16 << 10).contains('\n'))
        return false;
    constexpr qint64 firstBlock = 1 << 20;
    const QByteArray first = device.peek(firstBlock);
    if (first.contains('\n') || !first.contains('\r'))
        return false;
    bool lineFeed = false;
    std::vector<char> block(static_cast<size_t>(firstBlock));
    for (;;) {
        const qint64 n = device.read(block.data(), firstBlock);
        // A read error is met again, and reported, by the read itself.
        if (n <= 0) {
            lineFeed = n < 0;
            break;
        }
        if (std::find(block.data(), block.data() + n, '\n') != block.data() + n) {
            lineFeed = true;
            break;
        }
    }
    return device.seek(0) && !lineFeed;
}

// The cells of a line of the TDS/TBS 6-column layout, split at its commas: at most
// six (7 when there are more).
int tdsCells(const char *begin, const char *end, const char *cells[6], const char *cellEnds[6])
{
    int count = 0;
    for (const char *p = begin;; ++p) {
        if (count == 6)
            return 7;
        const char *comma = TextLogRow::findByte(p, end, ',');
        cells[count] = p;
        cellEnds[count] = comma;
        ++count;
        if (comma == end)
            return count;
        p = comma;
    }
}

// Blanks only: a CR that another CR before a line's CR LF leaves in it counts as one.
bool isBlankCell(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r')
            return false;
    }
    return true;
}

bool isNumberCell(const char *begin, const char *end)
{
    bool ok = false;
    NumberParse::toDouble(begin, static_cast<int>(end - begin), &ok);
    return ok;
}

// The head of a LeCroy ASCII export past its title (the lines given end at LF): the
// title line, then a line of its segments ("Segments 1 SegmentSize 4", "Segment
// TrigTime ...", "#1 ...") or its column line. A plain log whose first cell merely
// begins with the title's letters has neither.
bool isExportHead(const char *begin, const char *end)
{
    // The next line that is not blank.
    const char *p = TextLogRow::findByte(begin, end, '\n');
    while (p < end && (*p == '\n' || *p == '\r' || *p == ' ' || *p == '\t'))
        ++p;
    if (p == end)
        return false;
    const char *const lineEnd = TextLogRow::findByte(p, end, '\n');
    static const char segment[] = "segment";
    constexpr int segmentSize = sizeof segment - 1;
    if (lineEnd - p >= segmentSize) {
        int matched = 0;
        while (matched < segmentSize && (p[matched] | 0x20) == segment[matched])
            ++matched;
        if (matched == segmentSize)
            return true;
    }
    if (lineEnd - p >= 2 && *p == '#' && p[1] >= '0' && p[1] <= '9')
        return true;
    return LecroyMerger::isExportColumnLine(p, lineEnd);
}

// The labels the instrument writes in column A of its head, in their order, as
// headLabel compares them: in lower case, without blanks.
const char *const tdsLabels[] = {"recordlength",    "sampleinterval", "triggerpoint",   "source",
                                 "verticalunits",   "verticalscale",  "verticaloffset", "horizontalunits",
                                 "horizontalscale", "ptfmt",          "yzero",          "probeatten",
                                 "modelnumber",     "serialnumber",   "firmwareversion"};

// Whether the label at that place among tdsLabels has a number for its value (the
// others a name, a unit or a text).
bool hasNumberValue(int label)
{
    static const bool number[] = {true, true, true, false, false, true, true, false,
                                  true, false, true, true, false, false, false};
    static_assert(sizeof number / sizeof *number == sizeof tdsLabels / sizeof *tdsLabels, "one kind a label");
    return number[label];
}

// The place among tdsLabels of a head's label as a user or a script leaves it: in any
// letter case, quoted or not, with or without its blanks; -1 when it is none of them.
int headLabel(const char *begin, const char *end)
{
    char word[17];
    size_t size = 0;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '"' || c == '\'')
            continue;
        if (size == sizeof word - 1)
            return -1;
        word[size++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    word[size] = 0;
    for (size_t i = 0; i < sizeof tdsLabels / sizeof *tdsLabels; ++i) {
        if (std::strcmp(word, tdsLabels[i]) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// A row of the TDS/TBS 6-column layout as its rules read it: a label and its value
// (A, B, C in the first rows, empty further down), the time (D), the value (E) and,
// when a sixth cell follows, nothing in it. The time must be a number; the value is
// read as any cell of a log is.
bool isTdsRow(const char *begin, const char *end)
{
    // Every line of a capture goes through here: one pass, nothing but the checks.
    const char *cells[6];
    const char *cellEnds[6];
    int count = 0;
    for (const char *p = begin;; ++p) {
        const char *comma = TextLogRow::findByte(p, end, ',');
        if (count == 6)
            return false;
        cells[count] = p;
        cellEnds[count] = comma;
        ++count;
        if (comma == end)
            break;
        p = comma;
    }
    if (count < 5 || (count == 6 && !isBlankCell(cells[5], cellEnds[5])))
        return false;
    bool time = false;
    NumberParse::toDouble(cells[3], static_cast<int>(cellEnds[3] - cells[3]), &time);
    return time;
}

} // namespace

bool TextLogReader::TdsHeadScan::addLine(const char *begin, const char *end)
{
    if (end - begin > tdsLineLimit) {
        done = true;
        return false;
    }
    // Blank lines before the head are passed over.
    if (isBlankCell(begin, end))
        return false;
    const char *cells[6];
    const char *cellEnds[6];
    const int count = tdsCells(begin, end, cells, cellEnds);
    // A label beside its value: a number where the instrument writes one, else any text.
    int label = count >= 2 && !isBlankCell(cells[1], cellEnds[1]) ? headLabel(cells[0], cellEnds[0]) : -1;
    if (label >= 0 && hasNumberValue(label) && !isNumberCell(cells[1], cellEnds[1]))
        label = -1;
    if (texts++ == 0) {
        // The head's first line: "Record Length" and the number of points, beside the
        // first time and value. With more cells than six (a CR alone among LF line ends
        // joins it to the next) it still opens a capture, one that its rules then refuse.
        if (label == 0 && count >= 5 && isNumberCell(cells[3], cellEnds[3]) && isNumberCell(cells[4], cellEnds[4]))
            return true;
        firstLabel = label;
        return false;
    }
    // Two of the head's labels, each beside its value, in the instrument's order: a
    // head whose first line was cut or dropped.
    done = true;
    return firstLabel >= 0 && label > firstLabel;
}

const char *TextLogReader::scopeHeadEnd(const char *begin, const char *end, int offset, bool fileEnd)
{
    const qint64 room = qMax<qint64>(0, scopeHeadBytes - offset);
    if (fileEnd && end - begin <= room)
        return end;
    const char *const limit = begin + qMin<qint64>(end - begin, room);
    const void *last = memrchr(begin, '\n', static_cast<size_t>(limit - begin));
    return last ? static_cast<const char *>(last) + 1 : begin;
}

bool TextLogReader::isTdsCapture(const char *begin, const char *end)
{
    TdsHeadScan scan;
    int lines = 0;
    for (const char *p = begin; p < end && lines < headLines; ++lines) {
        const char *nl = TextLogRow::findByte(p, end, '\n');
        const char *lineEnd = nl > p && nl[-1] == '\r' ? nl - 1 : nl;
        if (scan.addLine(p, lineEnd))
            return true;
        if (scan.stopped())
            return false;
        if (nl == end)
            break;
        p = nl + 1;
    }
    return false;
}

TextLogOptions::ScopeLayout TextLogReader::scopeOf(QIODevice &device, bool *lecroyTitle)
{
    if (lecroyTitle)
        *lecroyTitle = false;
    // The head's first bytes alone: a CR-only or a UTF-16 log is read no further for
    // its layout than any other. A first line past tdsLineLimit (after a byte-order
    // mark) is no head's, nor an export's title unless it begins as one: a wide log is
    // looked at no further.
    const auto holds = [](const QByteArray &bytes, char c) {
        return std::memchr(bytes.constData(), c, static_cast<size_t>(bytes.size())) != nullptr;
    };
    constexpr int firstLine = 3 + tdsLineLimit + 2;
    QByteArray bytes = device.read(firstLine);
    const int wide = CodePage::bomLength(bytes.left(4));
    if (bytes.size() == firstLine) {
        if (wide != 2 && wide != 4 && !holds(bytes, '\n') && !holds(bytes, '\r')
            && !LecroyMerger::isExportTitle(bytes.constData(), bytes.constData() + bytes.size()))
            return TextLogOptions::ScopeLayout::None;
        bytes += device.read(scopeHeadBytes - firstLine);
    }
    const bool fileEnd = device.atEnd();
    // The reader turns a UTF-16 or UTF-32 log into UTF-8 before it reads its head; a
    // character cut at the end of these bytes ends no line.
    if (wide == 2 || wide == 4)
        bytes = utf8FromWide(bytes, bytes.left(4));
    const int offset = CodePage::bomLength(bytes.left(4)) == 3 ? 3 : 0;
    // CR line ends when these bytes hold no LF, as the reader takes a log whose line
    // ends are all CR: those of the head's lines, as many as are judged.
    if (!holds(bytes, '\n')) {
        char *p = bytes.data();
        char *const end = p + bytes.size();
        for (int line = 0; line < headLines && (p = static_cast<char *>(std::memchr(p, '\r', end - p))); ++line)
            *p++ = '\n';
    }
    const char *const begin = bytes.constData() + offset;
    const char *const end = scopeHeadEnd(begin, bytes.constData() + bytes.size(), offset, fileEnd);
    if (LecroyMerger::isExportTitle(begin, bytes.constData() + bytes.size())) {
        if (lecroyTitle)
            *lecroyTitle = true;
        return isExportHead(begin, end) ? TextLogOptions::ScopeLayout::LeCroy : TextLogOptions::ScopeLayout::None;
    }
    return isTdsCapture(begin, end) ? TextLogOptions::ScopeLayout::Tek : TextLogOptions::ScopeLayout::None;
}

TextLogReader::Result TextLogReader::readLines(QIODevice &device, const QVector<ConfigEntry *> *config,
                                               ProgressPoll *progress, quint32 &pointCounter)
{
    if (!onlyCrLineEnds(device))
        return readDevice(device, config, progress, pointCounter);
    CrLineEnds lines(device);
    lines.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return readDevice(lines, config, progress, pointCounter);
}

TextLogReader::Status TextLogReader::passLecroyHeader(QIODevice &device, Head &head, QString &deviceError)
{
    // The title line, then each line up to the column line, read in blocks into
    // `pending`. Not an export: the head starts at the file's start as for any other
    // log, the bytes read kept for it. An export whose column line does not come
    // within the bound cannot be read by its rules.
    int lineStart = 0;
    int scanned = 0;
    std::vector<char> block(static_cast<size_t>(qMin(blockSize, 1 << 20)));
    for (;;) {
        // The title is known from its first bytes, a long first line aside.
        if (lineStart == 0 && pending.size() >= 9
            && !LecroyMerger::isExportTitle(pending.constData(), pending.constData() + pending.size()))
            return Status::Read;
        const int nl = pending.indexOf('\n', scanned);
        if (nl < 0) {
            if (pending.size() >= LecroyMerger::exportHeaderLimit)
                return Status::NoColumnLine;
            const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
            if (n < 0) {
                deviceError = device.errorString();
                return Status::ReadFailed;
            }
            if (n > 0) {
                scanned = pending.size();
                pending.append(block.data(), static_cast<int>(n));
                continue;
            }
            // The end of the file ends its last line.
            const char *line = pending.constData() + lineStart;
            const char *end = pending.constData() + pending.size();
            if (lineStart == 0)
                return LecroyMerger::isExportTitle(line, end) ? Status::NoColumnLine : Status::Read;
            if (!LecroyMerger::isExportColumnLine(line, end))
                return Status::NoColumnLine;
            head.start = lineStart;
            return Status::Read;
        }
        const char *line = pending.constData() + lineStart;
        const char *end = pending.constData() + nl;
        if (lineStart == 0) {
            if (!LecroyMerger::isExportTitle(line, end))
                return Status::Read;
        } else if (LecroyMerger::isExportColumnLine(line, end)) {
            head.start = lineStart;
            return Status::Read;
        }
        lineStart = nl + 1;
        scanned = lineStart;
        if (lineStart >= LecroyMerger::exportHeaderLimit)
            return Status::NoColumnLine;
    }
}

bool TextLogReader::takeTekColumns(const Head &head, Layout &layout) const
{
    // Judged by the bytes the dispatch judges it by: the head's lines within the first
    // scopeHeadBytes of the file (all of them where they are the whole file).
    const char *const begin = pending.constData() + head.bom;
    if (options.scopeLayout != TextLogOptions::ScopeLayout::Tek
        || !isTdsCapture(begin, scopeHeadEnd(begin, pending.constData() + head.end, head.bom, true)))
        return false;
    // The channel's name is the value of the "Source" row; the rows' shape is
    // checkTdsRows' to check, over the whole file.
    QString name;
    for (const QString &line : head.lines) {
        const QVector<QStringRef> cells = line.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
        if (cells.size() >= 2 && cells.at(0).trimmed() == QLatin1String("Source")) {
            name = cells.at(1).trimmed().toString();
            break;
        }
    }
    // Without a "Source" row the channel is named as a generated header names it.
    if (name.isEmpty())
        name = QStringLiteral("CH1");
    qCDebug(lcFiles) << "Tektronix 6-column file, channel" << name;

    // Every row is a point, the metadata rows too: no line before the first data line.
    layout.format = Format::Auto;
    layout.delimiterText = QStringLiteral(",");
    layout.delimiter = ',';
    layout.skipped = 0;
    layout.dataOffset = head.bom;
    // Only the time column and the channel have names (the time's shows with a
    // generated axis).
    layout.headerCells = QStringList{QString(), QString(), QString(), QStringLiteral("TIME"), name};
    layout.leading = options.generatedAxis ? 3 : 4;
    layout.keysInMsec = options.keysInSeconds ? 0 : 1;
    if (options.logType == TextLogOptions::LogType::Change && !options.keysInSeconds)
        layout.keyFactor = 1000;
    layout.timeColumn = 3;
    return true;
}

TextLogReader::Status TextLogReader::checkTdsRows(QIODevice &device, const Layout &layout, ProgressPoll *progress,
                                                  qint64 &line, QString &deviceError) const
{
    // The lines from the head's first on: those read with the head, then the rest of
    // the device, which is then put back where the head left it. Empty lines are
    // passed over, as the row pass passes them.
    line = 0;
    bool bad = false;
    const auto check = [&line, &bad](const char *s, const char *e) {
        ++line;
        bad = e > s && !isTdsRow(s, e);
        return !bad;
    };
    if (layout.restPosition < 0) {
        // A device read once (a pipe): the lines read with the head are all there is to look at.
        const char *p = pending.constData() + layout.dataOffset;
        const char *const end = pending.constData() + pending.size();
        for (const char *nl; p < end && (nl = static_cast<const char *>(std::memchr(p, '\n', end - p))); p = nl + 1) {
            if (!check(p, nl > p && nl[-1] == '\r' ? nl - 1 : nl))
                return Status::NotTdsRow;
        }
        line = 0;
        return Status::Read;
    }
    bool cancelled = false;
    const bool read = TextLogRow::forEachLine(device, layout.dataOffset, static_cast<size_t>(qMin(blockSize, 1 << 20)),
                                              check, [progress, &cancelled] {
                                                  return !(cancelled = progress && progress->cancelled());
                                              });
    if (bad)
        return Status::NotTdsRow;
    line = 0;
    if (cancelled)
        return Status::Cancelled;
    if (!read || !device.seek(layout.restPosition)) {
        deviceError = device.errorString();
        return Status::ReadFailed;
    }
    return Status::Read;
}
