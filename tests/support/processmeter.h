#ifndef VORANTIX_PROCESSMETER_H
#define VORANTIX_PROCESSMETER_H

// What this process itself has used so far, figures that other work on the machine
// does not change: its processor time (all its threads) and the bytes its reads took
// from files, pipes and sockets. A test bounds the rise of one over the code it
// checks where the fault it guards against is work: a loop that runs on, or a file
// read whole.
#include <QFile>

#include <ctime>

namespace ProcessMeter {

inline qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The "rchar" of /proc/self/io: every byte read(2) and its kin handed to the
// process; -1 where the system does not tell.
inline qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace ProcessMeter

#endif
