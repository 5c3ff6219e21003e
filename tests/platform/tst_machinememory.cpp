// The memory a reader may plan for: the machine's physical memory, or what the
// process's address-space limit leaves when one is set.
#include "platform/machinememory.h"

#include "testcoreapp.h"

#include <QFile>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

class TestMachineMemory : public QObject
{
    Q_OBJECT
private slots:
    void addressSpaceLimitLowersIt();
};

namespace {

qint64 addressSpaceBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readLine(64).split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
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

VORANTIX_CORE_TEST_MAIN(TestMachineMemory)
#include "tst_machinememory.moc"
