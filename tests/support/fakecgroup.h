#ifndef VORANTIX_FAKECGROUP_H
#define VORANTIX_FAKECGROUP_H

// A folder that stands for "/" while the memory cgroup of the process is looked up,
// for as long as the object lives: the test writes the process's proc/self/cgroup,
// proc/self/mountinfo and its groups' files into it. The memory a read may plan
// for is then the same on every host: no more than the group's room.
#include "platform/cgroupmemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

class FakeCgroup
{
public:
    FakeCgroup() { setCgroupRootForTests(folder.path()); }
    ~FakeCgroup() { setCgroupRootForTests(QString()); }
    FakeCgroup(const FakeCgroup &) = delete;
    FakeCgroup &operator=(const FakeCgroup &) = delete;

    // Writes a file at an absolute path of the stand-in root.
    void write(const QString &path, const QByteArray &text) const
    {
        const QString target = folder.path() + path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }

    // The process alone in a cgroup v2 group of a container or a slice, limited to
    // `limit` bytes of which `current` are in use; `stat` is the group's memory.stat
    // (none when empty).
    void limitTo(qint64 limit, qint64 current = 0, const QByteArray &stat = QByteArray()) const
    {
        write(QStringLiteral("/proc/self/cgroup"), "0::/vorantix\n");
        write(QStringLiteral("/proc/self/mountinfo"),
                   "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime - cgroup2 cgroup2 rw\n");
        write(QStringLiteral("/sys/fs/cgroup/vorantix/memory.max"), QByteArray::number(limit) + '\n');
        write(QStringLiteral("/sys/fs/cgroup/vorantix/memory.current"), QByteArray::number(current) + '\n');
        if (!stat.isEmpty())
            write(QStringLiteral("/sys/fs/cgroup/vorantix/memory.stat"), stat);
    }

private:
    QTemporaryDir folder;
};

#endif
