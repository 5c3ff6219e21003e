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

#include <QBuffer>
#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>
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

// Five cells, or six with nothing in the sixth; `count` as tdsCells gives it.
bool hasTdsCellCount(int count, const char *const cells[6], const char *const cellEnds[6])
{
    return count == 5 || (count == 6 && isBlankCell(cells[5], cellEnds[5]));
}

// The first label of a TDS head as a user or a script leaves it: "Record Length" in
// any letter case, quoted or not, with or without its blank.
bool isRecordLengthLabel(const char *begin, const char *end)
{
    static const char label[] = "recordlength";
    size_t matched = 0;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '"' || c == '\'')
            continue;
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (matched == sizeof label - 1 || lower != label[matched])
            return false;
        ++matched;
    }
    return matched == sizeof label - 1;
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
    const char *cells[6];
    const char *cellEnds[6];
    const int count = tdsCells(begin, end, cells, cellEnds);
    const bool timeAndValue =
        count >= 5 && isNumberCell(cells[3], cellEnds[3]) && isNumberCell(cells[4], cellEnds[4]);
    const bool firstText = !seenText && !isBlankCell(begin, end);
    if (firstText)
        seenText = true;
    // The labels of the head's first two lines as the instrument writes them.
    const int line = lines++;
    const QLatin1String label(begin, static_cast<int>(cellEnds[0] - begin));
    if (line == 0)
        recordLengthFirst = label.trimmed() == QLatin1String("Record Length");
    else if (line == 1 && recordLengthFirst && label.trimmed() == QLatin1String("Sample Interval"))
        return true;
    if (!timeAndValue)
        return false;
    // The head's first line: "Record Length" and the number of points. With more cells
    // than six (a CR alone among LF line ends joins it to the next) it still opens a
    // capture, one that its rules then refuse.
    if (firstText && isRecordLengthLabel(cells[0], cellEnds[0]) && isNumberCell(cells[1], cellEnds[1]))
        return true;
    // A row of points alone: nothing in A to C.
    return hasTdsCellCount(count, cells, cellEnds) && isBlankCell(cells[0], cellEnds[0])
           && isBlankCell(cells[1], cellEnds[1]) && isBlankCell(cells[2], cellEnds[2]);
}


// Whether the head's lines make a TDS capture, read from the device in small blocks
// and judged line by line as isTdsCapture judges the reader's head: the same lines,
// ended at LF (a CR before it dropped), at most headLines of them, those that end
// within the head's byte bound, the last one at the end of the file. The first line
// past tdsLineLimit ends the judgement, so a wide log is not read past it.
bool TextLogReader::headIsTdsCapture(QIODevice &device, int headLimit)
{
    TdsHeadScan scan;
    std::vector<char> block(16 << 10);
    QByteArray line;
    qint64 position = 0;
    bool start = true;
    int lines = 0;
    const auto judge = [&] {
        ++lines;
        const bool capture =
            scan.addLine(line.constData(), line.constData() + line.size() - (line.endsWith('\r') ? 1 : 0));
        line.clear();
        return capture;
    };
    for (;;) {
        const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
        // The end of the file ends its last line; a failed read is met again by the reader.
        if (n <= 0)
            return n == 0 && !line.isEmpty() && judge();
        const char *p = block.data();
        const char *const end = p + n;
        if (start) {
            start = false;
            if (CodePage::bomLength(QByteArray::fromRawData(p, static_cast<int>(qMin<qint64>(n, 4)))) == 3)
                p += qMin<qint64>(n, 3);
        }
        while (p < end) {
            const char *nl = TextLogRow::findByte(p, end, '\n');
            // Longer than the limit even without a CR before its LF.
            if (line.size() + (nl - p) > tdsLineLimit + 1)
                return false;
            line.append(p, static_cast<int>(nl - p));
            if (nl == end)
                break;
            // A line that ends past the byte bound is no part of the head.
            if (position + (nl - block.data()) >= headLimit)
                return false;
            if (judge())
                return true;
            if (scan.stopped() || lines == headLines)
                return false;
            p = nl + 1;
        }
        position += n;
        if (position >= headLimit)
            return false;
    }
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

TextLogOptions::ScopeLayout TextLogReader::scopeOf(QIODevice &device)
{
    const QByteArray start = device.peek(4);
    const int bom = CodePage::bomLength(start);
    std::unique_ptr<QBuffer> utf8;
    QIODevice *text = &device;
    if (bom == 2 || bom == 4) {
        // The reader turns a UTF-16 or UTF-32 log into UTF-8 before it reads its head;
        // the head is among its first bytes.
        utf8 = std::make_unique<QBuffer>();
        utf8->setData(utf8FromWide(device.read(qint64(4) << 20), start));
        utf8->open(QIODevice::ReadOnly);
        text = utf8.get();
    }
    const QByteArray title = text->peek(9);
    if (LecroyMerger::isExportTitle(title.constData(), title.constData() + title.size()))
        return TextLogOptions::ScopeLayout::LeCroy;
    // A first line past tdsLineLimit (after a byte-order mark) makes no capture with
    // either line ends: a wide log is looked at no further.
    constexpr int window = 3 + tdsLineLimit + 2;
    const QByteArray first = text->peek(window);
    if (first.size() == window && !first.contains('\n') && !first.contains('\r'))
        return TextLogOptions::ScopeLayout::None;
    bool capture = false;
    if (onlyCrLineEnds(*text)) {
        CrLineEnds lines(*text);
        lines.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        capture = headIsTdsCapture(lines, defaultHeadLimit);
    } else {
        capture = headIsTdsCapture(*text, defaultHeadLimit);
    }
    return capture ? TextLogOptions::ScopeLayout::Tek : TextLogOptions::ScopeLayout::None;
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
    if (options.scopeLayout != TextLogOptions::ScopeLayout::Tek
        || !isTdsCapture(pending.constData() + head.bom, pending.constData() + head.end))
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
