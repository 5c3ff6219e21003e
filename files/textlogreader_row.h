#ifndef VORANTIX_TEXTLOGREADER_ROW_H
#define VORANTIX_TEXTLOGREADER_ROW_H

// One data row of a text log, as the single pass and the threaded pass both read it.
// Included by the reader's row passes only.
#include "files/numberparse.h"
#include "files/textlogreader.h"

#include <cstring>

namespace TextLogRow {

inline const char *findByte(const char *p, const char *end, char c)
{
    const void *hit = std::memchr(p, c, static_cast<size_t>(end - p));
    return hit ? static_cast<const char *>(hit) : end;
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
