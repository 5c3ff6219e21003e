#include "platform/machinememory.h"

#include "platform/cgroupmemory.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <QFile>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <limits>

namespace {

#if !defined(Q_OS_WIN)
// The address space this process takes now (the first field of /proc/self/statm,
// in pages); 0 where the system does not tell.
qint64 addressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pages = statm.readLine(64).split(' ').value(0).toLongLong();
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? pages * pageSize : 0;
}

// What the system counts as available now without swapping: free memory and what
// it can take back (file cache, reclaimable slabs), the "MemAvailable" line of
// /proc/meminfo; -1 where the system does not tell (kernels before 3.14).
qint64 availableNow()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // The line comes third; the file is a few dozen short lines.
    for (int i = 0; i < 64; ++i) {
        const QByteArray line = meminfo.readLine(128);
        if (line.isEmpty())
            break;
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            const qint64 kilobytes = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok && kilobytes >= 0 ? kilobytes * 1024 : -1;
        }
    }
    return -1;
}
#endif

} // namespace

qint64 usableMemoryBytes()
{
#if defined(Q_OS_WIN)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return -1;
    return static_cast<qint64>(qMin<DWORDLONG>(status.ullTotalPhys, status.ullTotalVirtual));
#else
    // What is free now, not the machine's size: the rest is held by other programs,
    // and a plan past it meets the kernel's out-of-memory killer.
    qint64 usable = availableNow();
    if (usable < 0) {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            usable = static_cast<qint64>(pages) * pageSize;
    }
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(std::numeric_limits<qint64>::max())) {
        const qint64 left = qMax<qint64>(0, static_cast<qint64>(limit.rlim_cur) - addressSpaceInUse());
        usable = usable < 0 ? left : qMin(usable, left);
    }
    // Inside a container the machine's memory is not the process's: the group's
    // limit is, and the kernel kills what passes it.
    const qint64 room = cgroupMemoryRoom();
    if (room >= 0)
        usable = usable < 0 ? room : qMin(usable, room);
    return usable;
#endif
}
