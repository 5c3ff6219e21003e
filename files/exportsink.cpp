#include "files/exportsink.h"

#include <QIODevice>

#include <cstring>

namespace {
// Large enough that the device is called rarely, small enough to stay in cache.
constexpr size_t capacity = 1 << 20;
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
    if (used > 0 && !error) {
        if (device.write(buffer.data(), static_cast<qint64>(used)) != static_cast<qint64>(used))
            error = true;
    }
    used = 0;
    return !error;
}
