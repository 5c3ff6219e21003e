#ifndef VORANTIX_BENCHREGISTRY_H
#define VORANTIX_BENCHREGISTRY_H

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Bench cases register themselves from their own .cpp files:
//   static BenchCase textCase("text", "Text log reader", &runTextBench);
// A case gets the arguments after its name and returns the process exit code.
// "child" entry points run in a fresh process started by a case (peak memory).
struct BenchCase
{
    using Run = std::function<int(const QStringList &args)>;
    BenchCase(const char *name, const char *title, Run run);

    QString name;
    QString title;
    Run run;
};

std::vector<BenchCase *> &benchCases();

// Peak resident memory of this process so far, in bytes (VmHWM).
qint64 peakResidentBytes();
// Resident memory of this process now, in bytes (VmRSS).
qint64 residentBytes();
// Path of the running bench executable, to start child processes.
QString benchExecutable();

#endif
