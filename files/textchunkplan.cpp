/*
 * Cuts the data rows into stretches as line ends arrive; start, then lineEnd per line, then
 * finish.
 */
#include "files/textchunkplan.h"

TextChunkPlan::TextChunkPlan(qint64 targetBytes)
    : target(qMax<qint64>(1, targetBytes))
{
}

void TextChunkPlan::start(qint64 position)
{
    list.clear();
    open = Chunk();
    open.position = position;
}

void TextChunkPlan::cut(qint64 next, qint64 rowsSoFar)
{
    open.bytes = next - open.position;
    open.rows = rowsSoFar - open.firstRow;
    list.push_back(open);
    open.position = next;
    open.firstRow = rowsSoFar;
}

void TextChunkPlan::finish(qint64 end, qint64 rows)
{
    // No empty last stretch is kept when the data end right at a cut.
    if (end > open.position)
        cut(end, rows);
}
