// The text-log case: a 1,000,000-row, 21-column log (';', decimal commas) read by
// the program in batch mode in a fresh process, against pandas and the raw read
// bandwidth of the same file.
#include "benchregistry.h"

#include "data/logparam.h"
#include "files/fileoperations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int defaultRows = 1000000;
constexpr int columns = 21;

// Appends value / 100 with a decimal comma and two decimals.
void appendCentis(QByteArray &out, long long centis)
{
    char digits[24];
    int n = 0;
    const bool negative = centis < 0;
    unsigned long long v = negative ? static_cast<unsigned long long>(-centis) : static_cast<unsigned long long>(centis);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
        if (n == 2)
            digits[n++] = ',';
    } while (v != 0 || n < 4);
    if (negative)
        out.append('-');
    while (n > 0)
        out.append(digits[--n]);
}

bool generate(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block = QByteArrayLiteral("Time");
    for (int c = 1; c < columns; ++c)
        block += ";P" + QByteArray::number(c);
    block += '\n';
    std::mt19937 random(20251013);
    std::uniform_int_distribution<long long> value(-99999, 99999);
    for (int r = 0; r < rows; ++r) {
        // Integer milliseconds: as many ',' as ';' in a row, so ';' is the delimiter.
        block += QByteArray::number(r);
        for (int c = 1; c < columns; ++c) {
            block += ';';
            appendCentis(block, value(random));
        }
        block += '\n';
        if (block.size() > (4 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return file.error() == QFile::NoError;
}

double rawReadSeconds(const QString &path)
{
    double best = 1e9;
    std::vector<char> buffer(4 << 20);
    for (int run = 0; run < 3; ++run) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QElapsedTimer timer;
        timer.start();
        while (file.read(buffer.data(), static_cast<qint64>(buffer.size())) > 0) {
        }
        best = qMin(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

struct ChildRun
{
    double seconds = -1;
    qint64 samples = 0;
    qint64 peak = 0;
    int parameters = 0;
};

ChildRun runChild(const QString &path)
{
    ChildRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(benchExecutable(), {QStringLiteral("child-text"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return run;
    run.seconds = fields.at(0).toDouble();
    run.samples = fields.at(1).toLongLong();
    run.peak = fields.at(2).toLongLong();
    run.parameters = fields.at(3).toInt();
    return run;
}

// Seconds pandas takes, -1 when it failed, -2 when pandas is not installed.
double pandasSeconds(const QString &path)
{
    static const char script[] = "import sys, time\n"
                                 "try:\n"
                                 "    import pandas\n"
                                 "except ImportError:\n"
                                 "    sys.exit(3)\n"
                                 "t = time.perf_counter()\n"
                                 "frame = pandas.read_csv(sys.argv[1], sep=';', decimal=',')\n"
                                 "print(time.perf_counter() - t, frame.shape[0], frame.shape[1])\n";
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return -2;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(600000))
        return -1;
    if (python.exitCode() == 3)
        return -2;
    if (python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().split(' ').value(0).toDouble();
}

int runTextBench(const QStringList &args)
{
    const int rows = args.isEmpty() ? defaultRows : args.first().toInt();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench_log.csv"));
    std::printf("generating %d rows x %d columns ...\n", rows, columns);
    std::fflush(stdout);
    if (rows <= 1 || !generate(path, rows)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double megabytes = QFile(path).size() / 1e6;
    std::printf("file: %.1f MB, %d rows x %d columns, ';' with decimal commas\n", megabytes, rows, columns);

    const double raw = rawReadSeconds(path);
    std::printf("raw read:  %7.3f s  %8.1f MB/s (best of 3)\n", raw, megabytes / raw);

    ChildRun best;
    for (int run = 0; run < 3; ++run) {
        const ChildRun r = runChild(path);
        if (r.seconds < 0) {
            std::printf("the reader failed in its child process\n");
            return 1;
        }
        if (best.seconds < 0 || r.seconds < best.seconds)
            best = r;
    }
    const double readerRate = megabytes / best.seconds;
    std::printf("vorantix:  %7.3f s  %8.1f MB/s (batch mode, fresh process, best of 3)\n", best.seconds, readerRate);

    double pandas = -1;
    for (int run = 0; run < 2; ++run) {
        const double s = pandasSeconds(path);
        if (s == -2) {
            pandas = -2;
            break;
        }
        if (s > 0 && (pandas < 0 || s < pandas))
            pandas = s;
    }
    if (pandas == -2)
        std::printf("pandas:    skipped (pandas is not installed for /usr/bin/python3: apt install python3-pandas)\n");
    else if (pandas < 0)
        std::printf("pandas:    failed\n");
    else
        std::printf("pandas:    %7.3f s  %8.1f MB/s (read_csv(sep=';', decimal=','), best of 2)\n", pandas,
                    megabytes / pandas);

    if (pandas > 0)
        std::printf("ratio vorantix / pandas: %.2fx (target >= 2x)\n", pandas / best.seconds);
    std::printf("ratio vorantix / raw read: %.1f%%\n", raw / best.seconds * 100.0);
    const double target = best.samples * 8.0 + 64.0 * 1024 * 1024;
    std::printf("peak RSS: %.1f MiB for %lld samples in %d parameters; target <= %.1f MiB (8 B/sample + 64 MiB): %s\n",
                best.peak / 1048576.0, static_cast<long long>(best.samples), best.parameters, target / 1048576.0,
                best.peak <= target ? "met" : "NOT met");
    const bool met = best.peak <= target && (pandas <= 0 || pandas / best.seconds >= 2.0);
    return met ? 0 : 1;
}

// Runs in a fresh process: one batch-mode read, then time, samples, peak RSS, parameters.
int runTextChild(const QStringList &args)
{
    if (args.isEmpty())
        return 2;
    FileOperations files;
    files.batchMode = true;
    QElapsedTimer timer;
    timer.start();
    QVector<LogParam *> *list = files.open(args.first(), 2);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!list)
        return 1;
    qint64 samples = 0;
    for (const LogParam *param : qAsConst(*list))
        samples += param->nSamples();
    std::printf("%.6f %lld %lld %d\n", seconds, static_cast<long long>(samples),
                static_cast<long long>(peakResidentBytes()), list->size());
    return 0;
}

BenchCase textCase("text", "Text log reader", &runTextBench);
BenchCase textChildCase("child-text", "Text log reader, one read (child process)", &runTextChild);

} // namespace
