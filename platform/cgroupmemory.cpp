#include "platform/cgroupmemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

QString rootForTests;

#if defined(Q_OS_LINUX)

QByteArray readSmallFile(const QByteArray &path)
{
    QFile file(rootForTests + QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The files read here are a few lines, memory.stat a few dozen; the bound keeps
    // a strange file from costing more.
    return file.read(64 << 10);
}

// mountinfo writes a blank, a tab, a line feed and a backslash in a path as "\ooo".
QByteArray unescapeMountPath(const QByteArray &field)
{
    QByteArray path;
    path.reserve(field.size());
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && octal(field.at(i + 1)) && octal(field.at(i + 2))
            && octal(field.at(i + 3))) {
            path += static_cast<char>((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0'));
            i += 3;
        } else {
            path += field.at(i);
        }
    }
    return path;
}

// A hierarchy the process belongs to: its group's path as /proc/self/cgroup names
// it, and where the hierarchy is mounted with the group its mount shows as "/".
struct Hierarchy
{
    QByteArray groupPath;
    QByteArray mountRoot;
    QByteArray mountPoint;
    bool found() const { return !groupPath.isEmpty() && !mountPoint.isEmpty(); }
};

// A number of bytes in a cgroup file; -1 for a file that is absent or holds no number.
qint64 bytesIn(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// A limit in a cgroup file; -1 for none: v2 writes "max", v1 the largest count of
// pages its counters hold (9223372036854771712 with pages of 4 KiB), far past 2^62.
qint64 limitIn(const QByteArray &text)
{
    const qint64 value = bytesIn(text);
    return value < (qint64(1) << 62) ? value : -1;
}

qint64 statField(const QByteArray &stat, const QByteArray &key)
{
    for (const QByteArray &line : stat.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts.at(0) == key)
            return bytesIn(parts.at(1));
    }
    return -1;
}

// The least room over the group's level and those above it, up to the mount; -1
// when none of them sets a limit.
qint64 roomIn(const Hierarchy &h, const char *limitFile, const char *usageFile, const QByteArray &activeFileKey,
              const QByteArray &inactiveFileKey)
{
    QByteArray relative = h.groupPath;
    if (h.mountRoot != "/") {
        // Inside a container the mount shows the container's own group as its top.
        if (relative == h.mountRoot)
            relative.clear();
        else if (relative.startsWith(h.mountRoot + '/'))
            relative = relative.mid(h.mountRoot.size());
        else
            relative.clear();
    }
    while (relative.endsWith('/'))
        relative.chop(1);

    qint64 least = -1;
    for (;;) {
        const QByteArray folder = h.mountPoint + relative + '/';
        const qint64 limit = limitIn(readSmallFile(folder + limitFile));
        if (limit >= 0) {
            const qint64 usage = qMax<qint64>(0, bytesIn(readSmallFile(folder + usageFile)));
            // The page cache of files, active and inactive, is given back on demand
            // before anyone is killed: it is room, not use.
            const QByteArray stat = readSmallFile(folder + "memory.stat");
            const qint64 fileCache = qMax<qint64>(0, statField(stat, activeFileKey))
                                     + qMax<qint64>(0, statField(stat, inactiveFileKey));
            const qint64 used = qMax<qint64>(0, usage - fileCache);
            const qint64 room = qMax<qint64>(0, limit - used);
            least = least < 0 ? room : qMin(least, room);
        }
        if (relative.isEmpty())
            break;
        relative.truncate(qMax(0, relative.lastIndexOf('/')));
    }
    return least;
}

#endif

} // namespace

qint64 cgroupMemoryRoom()
{
#if defined(Q_OS_LINUX)
    Hierarchy unified;
    Hierarchy memory;
    for (const QByteArray &line : readSmallFile("/proc/self/cgroup").split('\n')) {
        const int first = line.indexOf(':');
        const int second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray id = line.left(first);
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QByteArray path = line.mid(second + 1);
        if (id == "0" && controllers.isEmpty())
            unified.groupPath = path;
        else if (controllers.split(',').contains("memory"))
            memory.groupPath = path;
    }
    if (unified.groupPath.isEmpty() && memory.groupPath.isEmpty())
        return -1;

    // "36 25 0:32 <root> <mount point> <options> [optional fields] - <type> <source> <super options>"
    for (const QByteArray &line : readSmallFile("/proc/self/mountinfo").split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        if (separator < 5 || separator + 3 >= fields.size())
            continue;
        const QByteArray &type = fields.at(separator + 1);
        Hierarchy *h = nullptr;
        if (type == "cgroup2")
            h = &unified;
        else if (type == "cgroup" && fields.at(separator + 3).split(',').contains("memory"))
            h = &memory;
        if (h && h->mountPoint.isEmpty()) {
            h->mountRoot = unescapeMountPath(fields.at(3));
            h->mountPoint = unescapeMountPath(fields.at(4));
        }
    }

    qint64 least = -1;
    const auto take = [&least](qint64 room) {
        if (room >= 0)
            least = least < 0 ? room : qMin(least, room);
    };
    if (unified.found())
        take(roomIn(unified, "memory.max", "memory.current", "active_file", "inactive_file"));
    if (memory.found())
        take(roomIn(memory, "memory.limit_in_bytes", "memory.usage_in_bytes", "total_active_file",
                    "total_inactive_file"));
    return least;
#else
    return -1;
#endif
}

void setCgroupRootForTests(const QString &root)
{
    rootForTests = root;
}
