// The memory a reader may plan for: what the system counts as available now (not
// the machine's physical size, much of which other programs hold), or less when the
// process's address-space limit or its memory cgroup leaves less.
#include "platform/cgroupmemory.h"
#include "platform/machinememory.h"

#include "fakecgroup.h"
#include "testcoreapp.h"

#include <QFile>
#include <QtTest>

#include <limits>

#include <sys/resource.h>
#include <unistd.h>

class TestMachineMemory : public QObject
{
    Q_OBJECT
private slots:
    void addressSpaceLimitLowersIt();
    void cgroupLeavesItsRoom_data();
    void cgroupLeavesItsRoom();
};

namespace {

qint64 addressSpaceBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readLine(64).split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The "MemAvailable" line of /proc/meminfo, in bytes; -1 where there is none.
qint64 memAvailableBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// A limit of what is in use plus 256 MiB leaves about 256 MiB, whatever the machine has.
void TestMachineMemory::addressSpaceLimitLowersIt()
{
    struct rlimit previous;
    QCOMPARE(getrlimit(RLIMIT_AS, &previous), 0);
    const qint64 inUse = addressSpaceBytes();
    QVERIFY(inUse > 0);
    constexpr qint64 room = qint64(256) << 20;
    struct rlimit limited = previous;
    limited.rlim_cur = static_cast<rlim_t>(inUse + room);
    if (previous.rlim_max != RLIM_INFINITY && limited.rlim_cur > previous.rlim_max)
        QSKIP("the hard address-space limit is too low here");
    QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
    const qint64 usable = usableMemoryBytes();
    setrlimit(RLIMIT_AS, &previous);
    QVERIFY2(usable > room / 2 && usable <= room, qPrintable(QString::number(usable)));
}

namespace {

constexpr qint64 MiB = qint64(1) << 20;

const QByteArray unifiedMount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime - cgroup2 cgroup2 rw\n";
// A host of both versions, as this project's CI machine: the memory controller on v1,
// an empty v2 hierarchy beside it.
const QByteArray hybridMounts =
    "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
    "36 31 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
    "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
const QByteArray hybridGroups = "4:memory:/ci/job\n2:cpu,cpuacct:/\n0::/\n";

} // namespace

// Each layout names the process's groups, the mounts, and the groups' files as
// "path=text"; the room is the least limit less use (the file cache, active and
// inactive, not counted) over the group and those above it, -1 for none.
void TestMachineMemory::cgroupLeavesItsRoom_data()
{
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint64>("room");

    const QString scope = QStringLiteral("/sys/fs/cgroup/user.slice/vorantix.scope/");
    const QString slice = QStringLiteral("/sys/fs/cgroup/user.slice/");
    const QByteArray inScope = "0::/user.slice/vorantix.scope\n";
    QTest::newRow("v2: limit less use")
        << inScope << unifiedMount
        << QStringList{scope + "memory.max=1073741824\n", scope + "memory.current=268435456\n",
                       slice + "memory.max=max\n", slice + "memory.current=300000000\n"}
        << 768 * MiB;
    QTest::newRow("v2: inactive file cache is room")
        << inScope << unifiedMount
        << QStringList{scope + "memory.max=1073741824\n", scope + "memory.current=268435456\n",
                       scope + "memory.stat=anon 100\nactive_file 0\ninactive_file 134217728\n"}
        << 896 * MiB;
    // A file read twice is active cache: the kernel gives it back as readily.
    QTest::newRow("v2: active file cache is room")
        << inScope << unifiedMount
        << QStringList{scope + "memory.max=2147483648\n", scope + "memory.current=1879048192\n",
                       scope + "memory.stat=anon 209715200\nfile 1669332992\nactive_file 1610612736\n"
                               "inactive_file 58720256\nshmem 0\n"}
        << 1848 * MiB;
    // What the group's processes hold themselves, this one's or another's, is not room.
    QTest::newRow("v2: what the processes hold is use")
        << inScope << unifiedMount
        << QStringList{scope + "memory.max=2147483648\n", scope + "memory.current=1879048192\n",
                       scope + "memory.stat=anon 1811939328\nfile 67108864\nactive_file 33554432\n"
                               "inactive_file 33554432\n"}
        << 320 * MiB;
    QTest::newRow("v2: the slice's limit above an unlimited scope")
        << inScope << unifiedMount
        << QStringList{scope + "memory.max=max\n", scope + "memory.current=1000\n",
                       slice + "memory.max=536870912\n", slice + "memory.current=134217728\n"}
        << 384 * MiB;
    QTest::newRow("v2: use past the limit leaves nothing")
        << inScope << unifiedMount << QStringList{scope + "memory.max=1048576\n", scope + "memory.current=2097152\n"}
        << qint64(0);
    QTest::newRow("v2: no limit anywhere")
        << inScope << unifiedMount << QStringList{scope + "memory.max=max\n", scope + "memory.current=1000\n"}
        << qint64(-1);
    QTest::newRow("v1 beside an empty v2 hierarchy")
        << hybridGroups << hybridMounts
        << QStringList{"/sys/fs/cgroup/memory/ci/job/memory.limit_in_bytes=2147483648\n",
                       "/sys/fs/cgroup/memory/ci/job/memory.usage_in_bytes=1073741824\n",
                       "/sys/fs/cgroup/memory/ci/job/memory.stat=inactive_file 1\ntotal_inactive_file 268435456\n",
                       "/sys/fs/cgroup/memory/ci/memory.limit_in_bytes=9223372036854771712\n",
                       "/sys/fs/cgroup/memory/memory.limit_in_bytes=9223372036854771712\n"}
        << 1280 * MiB;
    QTest::newRow("v1: active and inactive file cache are room")
        << hybridGroups << hybridMounts
        << QStringList{"/sys/fs/cgroup/memory/ci/job/memory.limit_in_bytes=2147483648\n",
                       "/sys/fs/cgroup/memory/ci/job/memory.usage_in_bytes=1879048192\n",
                       "/sys/fs/cgroup/memory/ci/job/memory.stat=active_file 1\ninactive_file 1\n"
                       "total_rss 209715200\ntotal_active_file 1610612736\ntotal_inactive_file 58720256\n"}
        << 1848 * MiB;
    QTest::newRow("v1: unlimited")
        << hybridGroups << hybridMounts
        << QStringList{"/sys/fs/cgroup/memory/ci/job/memory.limit_in_bytes=9223372036854771712\n",
                       "/sys/fs/cgroup/memory/ci/job/memory.usage_in_bytes=1073741824\n"}
        << qint64(-1);
    // A container without its own cgroup namespace: the mount shows its group as "/".
    QTest::newRow("v1 in a container")
        << QByteArray("9:memory:/docker/4f1c\n")
        << QByteArray("612 601 0:32 /docker/4f1c /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup rw,memory\n")
        << QStringList{"/sys/fs/cgroup/memory/memory.limit_in_bytes=2147483648\n",
                       "/sys/fs/cgroup/memory/memory.usage_in_bytes=536870912\n"}
        << 1536 * MiB;
    QTest::newRow("mount path with a blank")
        << QByteArray("0::/job\n") << QByteArray("30 23 0:26 / /run/my\\040groups rw - cgroup2 cgroup2 rw\n")
        << QStringList{"/run/my groups/job/memory.max=1073741824\n", "/run/my groups/job/memory.current=0\n"}
        << 1024 * MiB;
    QTest::newRow("no cgroups") << QByteArray() << QByteArray() << QStringList() << qint64(-1);
}

void TestMachineMemory::cgroupLeavesItsRoom()
{
    QFETCH(QByteArray, groups);
    QFETCH(QByteArray, mounts);
    QFETCH(QStringList, files);
    QFETCH(qint64, room);
    const FakeCgroup fake;
    fake.write(QStringLiteral("/proc/self/cgroup"), groups);
    fake.write(QStringLiteral("/proc/self/mountinfo"), mounts);
    for (const QString &file : qAsConst(files))
        fake.write(file.section(QLatin1Char('='), 0, 0), file.section(QLatin1Char('='), 1).toUtf8());
    QCOMPARE(cgroupMemoryRoom(), room);
    // Other programs change what is available between two looks: the room is
    // within what was available just before and just after, or the group's room
    // when that is less.
    const qint64 before = memAvailableBytes();
    const qint64 usable = usableMemoryBytes();
    const qint64 after = memAvailableBytes();
    if (before < 0 || after < 0)
        QSKIP("the system tells no available memory");
    const qint64 slack = 64 * MiB;
    const qint64 groupRoom = room < 0 ? std::numeric_limits<qint64>::max() : room;
    if (room >= 0 && room + slack < qMin(before, after)) {
        QCOMPARE(usable, room);
        return;
    }
    QVERIFY2(usable >= qMin(groupRoom, qMin(before, after)) - slack
                 && usable <= qMin(groupRoom, qMax(before, after)) + slack,
             qPrintable(QStringLiteral("%1 MiB, available %2 to %3 MiB, the machine %4 MiB")
                            .arg(usable / MiB)
                            .arg(before / MiB)
                            .arg(after / MiB)
                            .arg(static_cast<qint64>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / MiB)));
}

VORANTIX_CORE_TEST_MAIN(TestMachineMemory)
#include "tst_machinememory.moc"
