#include "files/exportsink.h"

#include "platform/writeback.h"

#include <QFileDevice>
#include <QIODevice>

#include <cstring>

namespace {
// Large enough that the device is called rarely, small enough to stay in cache.
constexpr size_t capacity = 1 << 20;
// How much a file gathers in the system's cache before its writing to the disk is
// started.
constexpr qint64 writeBackStep = 8 << 20;
}

ExportSink::ExportSink(QIODevice &target) : device(target), buffer(capacity) {}

char *ExportSink::room(int bytes)
{
    if (buffer.size() - used < static_cast<size_t>(bytes)) {
        flush();
        if (buffer.size() < static_cast<size_t>(bytes))
            buffer.resize(static_cast<size_t>(bytes));
    }
    return buffer.data() + used;
}

void ExportSink::append(const char *data, int size)
{
    char *at = room(size);
    std::memcpy(at, data, static_cast<size_t>(size));
    used += static_cast<size_t>(size);
}

bool ExportSink::flush()
{
    // A short write (a disk that fills up) says nothing of its reason; the rest is
    // written again, and that write fails with the system's text for what happened.
    const char *data = buffer.data();
    qint64 left = static_cast<qint64>(used);
    while (left > 0 && !error) {
        const qint64 n = device.write(data, left);
        if (n <= 0)
            error = true;
        else {
            data += n;
            left -= n;
        }
    }
    used = 0;
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (error || !file)
        return !error;
    // A file device keeps small writes in a buffer of its own, which QSaveFile::commit
    // writes without telling of a failure: it is written, and checked, here. A flush
    // cut short leaves the rest buffered; the second one writes it or says why not.
    if (!file->flush() && !file->flush()) {
        error = true;
        return false;
    }
    const qint64 end = file->pos();
    if (end - writtenBack >= writeBackStep) {
        startWriteBack(file->handle(), writtenBack, end - writtenBack);
        writtenBack = end;
    }
    return true;
}
