#ifndef VORANTIX_MACHINEMEMORY_H
#define VORANTIX_MACHINEMEMORY_H

#include <QtGlobal>

// Bytes of memory this process can be given: the least of what the system counts
// as available now (MemAvailable: free memory and the file cache it can take back;
// the machine's physical memory where the system does not tell), what the process's
// address-space limit (RLIMIT_AS) leaves beside the address space already in use,
// and the room its memory cgroup leaves (platform/cgroupmemory). -1 when the system tells none of them. Linux grants
// far more than it has and later kills the process that touches it, so a reader
// compares what it plans to hold with this before it allocates.
qint64 usableMemoryBytes();

#endif
