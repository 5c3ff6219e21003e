#ifndef VORANTIX_CHUNKSOURCE_H
#define VORANTIX_CHUNKSOURCE_H

#include "files/textchunkplan.h"

#include <QtGlobal>

#include <mutex>

class QIODevice;

// The bytes of a log for the threads of the text reader's threaded pass at once:
// straight from memory for a buffer, by positioned reads for a file, else one read
// at a time under a lock.
class ChunkSource
{
public:
    explicit ChunkSource(QIODevice &source);

    // The whole stretch in memory, or nullptr when it must be read.
    const char *memory(const TextChunkPlan::Chunk &chunk) const;

    // Reads exactly `size` bytes at `position`; false when the device gave fewer.
    bool read(qint64 position, char *to, qint64 size);

private:
    QIODevice &device;
    const char *direct = nullptr;
    qint64 directSize = 0;
    int handle = -1;
    std::mutex lock;
};

#endif
