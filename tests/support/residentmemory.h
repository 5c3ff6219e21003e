#ifndef VORANTIX_RESIDENTMEMORY_H
#define VORANTIX_RESIDENTMEMORY_H

// The resident memory of this process, for tests that bound what a read may take
// (the peak is reset before the read and taken after it) and for vorantix_bench's
// figures.
#include <QFile>

namespace ResidentMemory {

// A "<field>: <n> kB" line of /proc/self/status, in bytes; -1 when absent.
inline qint64 statusBytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Sets the peak back to the present resident memory; false where the system
// cannot (the peak then is that of the whole process).
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

inline qint64 peak()
{
    return statusBytes("VmHWM:");
}

inline qint64 now()
{
    return statusBytes("VmRSS:");
}

} // namespace ResidentMemory

#endif
