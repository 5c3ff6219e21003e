#ifndef VORANTIX_CGROUPMEMORY_H
#define VORANTIX_CGROUPMEMORY_H

#include <QString>
#include <QtGlobal>

// The memory the process's memory cgroup (a container, a systemd slice, a CI runner)
// still lets it take: at its own level and at every level above it up to the mount,
// the limit less what the group uses, the least of them. What a group uses leaves
// out its page cache of files, active and inactive, which the kernel takes back
// before it kills anyone; what its processes hold themselves is use.
// Both cgroup versions count: v2 (memory.max, memory.current) and v1's memory
// controller (memory.limit_in_bytes, memory.usage_in_bytes), each found through
// /proc/self/cgroup and /proc/self/mountinfo. -1 when no group sets a limit, or
// where the system has no cgroups.
qint64 cgroupMemoryRoom();

// For tests: the folder that stands for "/" while the group is looked up (its
// proc/self/cgroup, proc/self/mountinfo and the mount points they name); empty for
// the system's own.
void setCgroupRootForTests(const QString &root);

#endif
