// The short-rows case: a header of 20,000 names over 20,000 rows of two cells, some
// 200 KB whose missing cells, filled, make 400 million samples (3.2 GB). It plans
// less than the machine holds, so it is read, and must be within ten seconds. Each
// read runs in a fresh process, so that its peak resident memory is its own: as a
// permanent log on every core and on one thread (the converter's tasks), and as a
// change log whose empty cells repeat the value before them.
#include "benchregistry.h"

#include "data/logparam.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"
#include "scaninputs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

// Processor time of this process so far (all threads, user and system), in seconds.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs in a fresh process: child-shortrows <path> <permanent|change> <threads>;
// prints "seconds processor-seconds peak parameters samples".
int runShortRowsChild(const QStringList &args)
{
    if (args.size() < 3)
        return 2;
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    QFile file(args.at(0));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    TextLogOptions options;
    if (args.at(1) == QLatin1String("change"))
        options.logType = TextLogOptions::LogType::Change;
    options.threads = args.at(2).toInt();
    ProgressPoll progress([] { return false; }, [](int) {});
    const double processorBefore = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    TextLogReader reader(options);
    quint32 counter = 0;
    TextLogReader::Result result = reader.read(file, nullptr, &progress, counter);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double processor = processorSeconds() - processorBefore;
    if (result.status != TextLogReader::Status::Read)
        return 1;
    qint64 samples = 0;
    for (const LogParam *param : result.params)
        samples += param->nSamples();
    std::printf("%.6f %.6f %lld %d %lld\n", seconds, processor, static_cast<long long>(peakResidentBytes()),
                result.params.size(), static_cast<long long>(samples));
    return 0;
}

struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double processor = 0;
    qint64 peak = 0;
    QByteArray parameters;
    QByteArray samples;
};

ChildRun readInChild(const QString &path, const QString &logType, int threads)
{
    ChildRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(benchExecutable(), {QStringLiteral("child-shortrows"), path, logType, QString::number(threads)});
    if (!child.waitForFinished(900000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5)
        return run;
    run.ok = true;
    run.seconds = fields.at(0).toDouble();
    run.processor = fields.at(1).toDouble();
    run.peak = fields.at(2).toLongLong();
    run.parameters = fields.at(3);
    run.samples = fields.at(4);
    return run;
}

// Usage: shortrows [runs [names [rows]]] (default 3 20000 20000); the median time
// and the largest peak of the runs of each way of reading.
int runShortRowsBench(const QStringList &args)
{
    const int runs = qMax(1, args.value(0, QStringLiteral("3")).toInt());
    const int names = qMax(2, args.value(1, QStringLiteral("20000")).toInt());
    const int rows = qMax(2, args.value(2, QStringLiteral("20000")).toInt());
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/short_rows.csv");
    const QByteArray bytes = ScanInputs::namesOverShortRows(names, rows);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    struct Way
    {
        const char *title;
        const char *logType;
        int threads;
    };
    const Way ways[] = {
        {"permanent log, every core", "permanent", 0},
        {"permanent log, one thread", "permanent", 1},
        {"change log, every core", "change", 0},
    };
    constexpr double target = 10.0;
    bool met = true;
    std::printf("%d names over %d rows of two cells: %.1f KB, %lld samples planned\n", names, rows,
                bytes.size() / 1024.0, static_cast<long long>(names) * rows);
    for (const Way &way : ways) {
        std::vector<double> times;
        std::vector<double> processor;
        qint64 peak = 0;
        ChildRun last;
        for (int run = 0; run < runs; ++run) {
            last = readInChild(path, QString::fromLatin1(way.logType), way.threads);
            if (!last.ok) {
                std::printf("%s: the read failed in its child process\n", way.title);
                return 1;
            }
            times.push_back(last.seconds);
            processor.push_back(last.processor);
            peak = qMax(peak, last.peak);
        }
        std::sort(times.begin(), times.end());
        std::sort(processor.begin(), processor.end());
        const double median = times[times.size() / 2];
        // The one-thread read is the converter's; the target is the interactive read's.
        const bool fast = way.threads == 1 || median < target;
        met = met && fast;
        std::printf("%-27s %7.3f s, processor %7.3f s (medians of %d)  peak %7.1f MiB  %s parameters, %s samples"
                    "  target < %.0f s: %s\n",
                    way.title, median, processor[processor.size() / 2], runs, peak / 1048576.0,
                    last.parameters.constData(), last.samples.constData(), target,
                    way.threads == 1 ? "-" : (fast ? "met" : "NOT met"));
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}

BenchCase shortRowsCase("shortrows", "Text reader on a wide header over short rows", &runShortRowsBench);
BenchCase shortRowsChildCase("child-shortrows", "Text reader, wide header over short rows (child process)",
                             &runShortRowsChild);

} // namespace
