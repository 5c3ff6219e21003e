#ifndef VORANTIX_MACHINEMEMORY_H
#define VORANTIX_MACHINEMEMORY_H

#include <QtGlobal>

// Bytes of memory this process can be given: the machine's physical memory, or,
// when the process's address space is limited (RLIMIT_AS), what that limit leaves
// beside the address space already in use, whichever is less. -1 when the system
// tells neither. Linux grants far more than it has and later kills the process
// that touches it, so a reader compares what it plans to hold with this before it
// allocates.
qint64 usableMemoryBytes();

#endif
