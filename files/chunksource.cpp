/*
 * Picks one way of getting bytes once, in the constructor, from the device's type: a QBuffer's
 * bytes are pointed into, a Unix file's handle is read by position, and any other device is read
 * under the mutex.
 */
#include "files/chunksource.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

ChunkSource::ChunkSource(QIODevice &source)
    : device(source)
{
    if (auto *buffer = qobject_cast<QBuffer *>(&device)) {
        direct = buffer->buffer().constData();
        directSize = buffer->buffer().size();
    }
#if defined(Q_OS_UNIX)
    else if (auto *file = qobject_cast<QFileDevice *>(&device)) {
        handle = file->handle();
    }
#endif
}

const char *ChunkSource::memory(const TextChunkPlan::Chunk &chunk) const
{
    // A chunk running past the buffer's end gets nullptr, so the caller falls back to read.
    if (direct && chunk.position + chunk.bytes <= directSize)
        return direct + chunk.position;
    return nullptr;
}

bool ChunkSource::read(qint64 position, char *to, qint64 size)
{
#if defined(Q_OS_UNIX)
    if (handle >= 0) {
        while (size > 0) {
            // pread takes its own position and leaves the file offset alone, so threads need no
            // lock; an interrupted call is retried, and an early end of file gives false.
            const ssize_t n = ::pread(handle, to, static_cast<size_t>(size), static_cast<off_t>(position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            to += n;
            position += n;
            size -= n;
        }
        return true;
    }
#endif
    // seek and read share the device's one position, so the pair must not interleave between
    // threads.
    std::lock_guard<std::mutex> guard(lock);
    if (!device.seek(position))
        return false;
    while (size > 0) {
        const qint64 n = device.read(to, size);
        if (n <= 0)
            return false;
        to += n;
        size -= n;
    }
    return true;
}
