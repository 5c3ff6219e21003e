#ifndef VORANTIX_TEXTCHUNKPLAN_H
#define VORANTIX_TEXTCHUNKPLAN_H

#include <QtGlobal>

#include <vector>

// The data rows of a text log cut into stretches of whole lines, a few MB each,
// so that several threads can parse them at once, each into its own rows. The
// counting pass feeds it every line end; a stretch ends at the first line end at
// or past its target size.
class TextChunkPlan
{
public:
    struct Chunk
    {
        qint64 position = 0; // device position of the stretch's first byte
        qint64 bytes = 0;
        qint64 firstRow = 0; // index of its first row among all rows (empty lines do not count)
        qint64 rows = 0;
    };

    explicit TextChunkPlan(qint64 targetBytes = qint64(4) << 20);

    // The data rows begin at `position`.
    void start(qint64 position);
    // A line ends just before `next`; `rowsSoFar` rows end there or before.
    void lineEnd(qint64 next, qint64 rowsSoFar)
    {
        if (next - open.position >= target)
            cut(next, rowsSoFar);
    }
    // The data end at `end` with `rows` rows in all.
    void finish(qint64 end, qint64 rows);

    const std::vector<Chunk> &chunks() const { return list; }

private:
    void cut(qint64 next, qint64 rowsSoFar);

    qint64 target;
    Chunk open;
    std::vector<Chunk> list;
};

#endif
