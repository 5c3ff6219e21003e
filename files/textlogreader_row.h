#ifndef VORANTIX_TEXTLOGREADER_ROW_H
#define VORANTIX_TEXTLOGREADER_ROW_H

// One data row of a text log, as the single pass and the threaded pass both read it.
// Included by the reader's row passes only.
#include "files/numberparse.h"
#include "files/textlogreader.h"

#include <QIODevice>

#include <cstring>
#include <vector>

namespace TextLogRow {

inline const char *findByte(const char *p, const char *end, char c)
{
    const void *hit = std::memchr(p, c, static_cast<size_t>(end - p));
    return hit ? static_cast<const char *>(hit) : end;
}

// The time span of a log's first segment: its rows up to the first time that goes
// back. A capture resaved with its times rounded coarser than its sample interval
// gives its first rows one time; its key step is then the span over its rows.
class TimeSegment
{
public:
    // The next row's time; false once a time goes back (the segment ends before it).
    bool add(double time)
    {
        if (rows > 0 && !(time >= last))
            return false;
        if (rows == 0)
            first = time;
        last = time;
        ++rows;
        return true;
    }
    // The first two times are one.
    bool flat() const { return rows == 2 && first == last; }
    double step() const { return rows > 1 ? (last - first) / static_cast<double>(rows - 1) : 0.0; }

private:
    double first = 0;
    double last = 0;
    qint64 rows = 0;
};

// Hands each line of the device from `position` on to line(begin, end), its line end
// and a CR before it removed (empty lines too), until it returns false or the device
// ends; goOn() is asked once per block. False when the device failed or goOn() said
// stop.
template <typename Line, typename Poll>
bool forEachLine(QIODevice &device, qint64 position, size_t blockSize, Line &&line, Poll &&goOn)
{
    if (!device.seek(position))
        return false;
    std::vector<char> buffer(blockSize);
    size_t have = 0;
    // Where the search for the current line's end goes on after a refill.
    size_t searched = 0;
    for (;;) {
        if (!goOn())
            return false;
        if (have == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 n = device.read(buffer.data() + have, static_cast<qint64>(buffer.size() - have));
        if (n < 0)
            return false;
        have += static_cast<size_t>(n);
        const char *base = buffer.data();
        const char *p = base;
        const char *end = base + have;
        const char *from = base + searched;
        for (;;) {
            const char *nl = static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
            const char *e = nl ? nl : end;
            if (!nl && n > 0)
                break;
            // Nothing after the last line end is no line.
            if (!nl && e == p)
                return true;
            if (e > p && e[-1] == '\r')
                --e;
            if (!line(p, e))
                return true;
            if (!nl)
                return true;
            p = nl + 1;
            from = p;
        }
        have = static_cast<size_t>(end - p);
        std::memmove(buffer.data(), p, have);
        searched = have;
    }
}

} // namespace TextLogRow

template <typename CatchUp, typename Store, typename Poll>
int TextLogReader::parseRow(const char *s, const char *e, const Layout &layout, const QVector<LogParam *> &list,
                            bool firstRow, ChangeCarry *carry, std::vector<QVector<QDateTime>> *stamps,
                            CatchUp &&catchUp, Store &&store, Poll &&goOn)
{
    using TextLogRow::findByte;
    const char delimiter = layout.delimiter;
    const int parameters = list.size();
    const char *p = s;
    bool more = true;
    for (int column = 0; column < layout.leading && more; ++column) {
        const char *cellEnd = findByte(p, e, delimiter);
        if (cellEnd == e)
            more = false;
        else
            p = cellEnd + 1;
    }
    // A row that ends early leaves the rest of the columns to the caller, which
    // reads them as empty cells.
    int i = 0;
    for (; i < parameters && more; ++i) {
        if ((i + 1) % pollCells == 0 && !goOn())
            return -1;
        const size_t c = static_cast<size_t>(i);
        double value = 0;
        int kind = PlainCell;
        const char *cellBegin = p;
        const char *cellEnd = NumberParse::scanPlain(p, e, delimiter, value);
        if (!cellEnd) {
            cellEnd = findByte(p, e, delimiter);
            value = convertCell(p, cellEnd, list.at(i), firstRow, kind, stamps ? &(*stamps)[c] : nullptr);
        }
        if (cellEnd == e)
            more = false;
        else
            p = cellEnd + 1;
        catchUp(c);
        if (carry)
            value = carry->take(c, value, cellIsMark(cellBegin, cellEnd, value, kind));
        store(c, value);
    }
    return i;
}

#endif
