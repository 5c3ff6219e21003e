// The text-log case: 1,000,000- and 4,000,000-row, 21-column logs (';', decimal
// commas) read by the program's text reader in fresh processes, on every core and
// on one thread, against DuckDB (through node), pandas and the raw read bandwidth of
// the same file; the largest also pinned to two cores.
#include "benchregistry.h"

#include "data/logparam.h"
#include "files/columnmemory.h"
#include "files/textlogreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// runTextBench reads this size and four times it when no rows are given, and benchOneSize applies
// its 0.35 s target only to logs of at most this many rows.
constexpr int defaultRows = 1000000;
// A Time column followed by the twenty value columns P1 to P20, as generate writes them.
constexpr int columns = 21;

// Appends value / 100 with a decimal comma and two decimals.
void appendCentis(QByteArray &out, long long centis)
{
    // Digits are written least significant first and appended in reverse. Twenty-four places hold
    // every digit of an unsigned 64-bit value plus the comma.
    char digits[24];
    int n = 0;
    const bool negative = centis < 0;
    // Digits come from the magnitude, and the sign is written separately before them.
    unsigned long long v = negative ? static_cast<unsigned long long>(-centis) : static_cast<unsigned long long>(centis);
    // The loop runs on while n < 4 so that there is at least one integer digit. Example: 5 gives
    // '5','0',',','0', read back as "0,05"; -12345 gives '5','4',',','3','2','1', read back as
    // "-123,45".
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

// Writes the header "Time;P1;...;P20" and then `rows` rows. Returns false when the file cannot be
// opened or a write left an error on it.
bool generate(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block = QByteArrayLiteral("Time");
    for (int c = 1; c < columns; ++c)
        block += ";P" + QByteArray::number(c);
    block += '\n';
    // A fixed seed, so every run and every size read the same values.
    std::mt19937 random(20251013);
    // The values run from -999,99 to 999,99.
    std::uniform_int_distribution<long long> value(-99999, 99999);
    for (int r = 0; r < rows; ++r) {
        // Integer milliseconds: as many ',' as ';' in a row, so ';' is the delimiter.
        block += QByteArray::number(r);
        for (int c = 1; c < columns; ++c) {
            block += ';';
            appendCentis(block, value(random));
        }
        block += '\n';
        // The text is written in blocks of just over 4 MiB (4 << 20 = 4,194,304 bytes), so memory
        // does not grow with the row count.
        if (block.size() > (4 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    // This writes the last partial block. The error check after it also covers the earlier block
    // writes.
    file.write(block);
    return file.error() == QFile::NoError;
}

// Gives the best of three plain reads of the whole file into a 4 MiB buffer, with no parsing, as a
// bandwidth baseline. Returns -1 when the file cannot be opened. The open itself is not timed.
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
        // read returns 0 at the end of the file and -1 on an error, and either one ends the loop.
        while (file.read(buffer.data(), static_cast<qint64>(buffer.size())) > 0) {
        }
        best = qMin(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// With an even count this averages the middle pair, and an empty list gives -1. The values are
// taken by value, so sorting leaves the caller's vector as it was.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a program, on the given cores when `cores` is set (through taskset).
struct ProcessRun
{
    // This is true only for a normal exit with code 0 before the timeout.
    bool ok = false;
    double wall = -1;     // the whole process, start to exit
    QByteArray output;
    int exitCode = -1;
};

// With `cores` set, this runs "taskset -c <cores> <program> <args>". The wall time includes
// process start-up. After 900,000 ms (15 minutes) it gives up and returns ok false, wall -1 and
// exitCode -1.
ProcessRun runProcess(const QString &program, const QStringList &args, const QString &cores,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    ProcessRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    // Separate channels keep stderr out of the stdout text that callers split into fields.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    if (cores.isEmpty())
        process.start(program, args);
    else
        process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cores, program} + args);
    if (!process.waitForFinished(900000))
        return run;
    run.wall = timer.nsecsElapsed() / 1e9;
    // The exit code is kept even when ok is false, so callers can recognise exit code 3, which
    // their scripts use for a missing module.
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput().trimmed();
    run.ok = process.exitStatus() == QProcess::NormalExit && run.exitCode == 0;
    return run;
}

// Figures summed up over several child runs. samples, parameters and threads come from the last
// run; wall and read are medians; peak is the maximum.
struct ReaderFigures
{
    bool ok = false;
    double wall = -1; // median, whole process
    double read = -1; // median, the read alone
    qint64 samples = 0;
    qint64 peak = 0;  // largest of the runs
    int parameters = 0;
    int threads = 0;
};

// The program's reader in fresh processes: `threads` 0 for one per usable core.
ReaderFigures readerRuns(const QString &path, int threads, const QString &cores, int runs)
{
    ReaderFigures figures;
    std::vector<double> walls, reads;
    for (int run = 0; run < runs; ++run) {
        // The child prints "seconds samples peak parameters threads". Any run that fails, or
        // prints another number of fields, abandons the whole set with ok false.
        const ProcessRun r = runProcess(benchExecutable(),
                                        {QStringLiteral("child-text"), path, QString::number(threads)}, cores);
        const QList<QByteArray> fields = r.output.split(' ');
        if (!r.ok || fields.size() != 5)
            return figures;
        walls.push_back(r.wall);
        reads.push_back(fields.at(0).toDouble());
        figures.samples = fields.at(1).toLongLong();
        figures.peak = qMax(figures.peak, fields.at(2).toLongLong());
        figures.parameters = fields.at(3).toInt();
        figures.threads = fields.at(4).toInt();
    }
    figures.ok = true;
    figures.wall = median(walls);
    figures.read = median(reads);
    return figures;
}

// Seconds pandas takes, -1 when it failed, -2 when pandas is not installed.
double pandasSeconds(const QString &path)
{
    // The script exits with 3 when pandas cannot be imported, and pandasSeconds maps that to -2.
    // The time returned is the whole process's wall time, including interpreter start and import,
    // not the perf_counter figure the script prints.
    static const char script[] = "import sys, time\n"
                                 "try:\n"
                                 "    import pandas\n"
                                 "except ImportError:\n"
                                 "    sys.exit(3)\n"
                                 "t = time.perf_counter()\n"
                                 "frame = pandas.read_csv(sys.argv[1], sep=';', decimal=',')\n"
                                 "print(time.perf_counter() - t, frame.shape[0], frame.shape[1])\n";
    // Only /usr/bin/python3 is tried.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        return -2;
    const ProcessRun r = runProcess(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"), QString::fromLatin1(script), path}, QString());
    if (r.exitCode == 3)
        return -2;
    if (!r.ok)
        return -1;
    return r.wall;
}

struct DuckDbFigures
{
    int state = 0; // 1 measured, -1 failed, -2 not available
    double wall = -1;
    qint64 peak = 0;
    qint64 rows = 0;
};

// DuckDB's read_csv through node and the npm package @duckdb/node-api (found through
// NODE_PATH like any node module), whole process, median of `runs`. `threads` 0
// leaves DuckDB at its default.
DuckDbFigures duckDbRuns(const QString &path, int threads, const QString &cores, int runs)
{
    // Under "node -e", process.argv[1] is the path and argv[2] is the thread count. Single quotes
    // in the path are doubled for the SQL literal. The script prints the row count and maxRSS,
    // which node gives in KiB, times 1024 to get bytes.
    static const char script[] =
        "let duckdb;\n"
        "try { duckdb = require('@duckdb/node-api'); } catch (e) { process.exit(3); }\n"
        "(async () => {\n"
        "  const instance = await duckdb.DuckDBInstance.create(':memory:');\n"
        "  const connection = await instance.connect();\n"
        "  const threads = Number(process.argv[2]);\n"
        "  if (threads > 0) await connection.run(`SET threads=${threads}`);\n"
        "  const path = process.argv[1].replace(/'/g, \"''\");\n"
        "  await connection.run(`CREATE TABLE t AS SELECT * FROM read_csv('${path}', delim=';', "
        "decimal_separator=',', header=true)`);\n"
        "  const count = await connection.runAndReadAll('SELECT count(*) FROM t');\n"
        "  console.log(String(count.getRows()[0][0]), process.resourceUsage().maxRSS * 1024);\n"
        "})().catch((e) => { console.error(e); process.exit(1); });\n";
    DuckDbFigures figures;
    // Without node on PATH, this reports "not available" and runs nothing.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        figures.state = -2;
        return figures;
    }
    std::vector<double> walls;
    for (int run = 0; run < runs; ++run) {
        const ProcessRun r = runProcess(
            node, {QStringLiteral("-e"), QString::fromLatin1(script), path, QString::number(threads)}, cores);
        // Exit code 3 comes from the failed require of the package.
        if (r.exitCode == 3) {
            figures.state = -2;
            return figures;
        }
        const QList<QByteArray> fields = r.output.split(' ');
        // The expected output is "rows peak".
        if (!r.ok || fields.size() != 2) {
            figures.state = -1;
            return figures;
        }
        walls.push_back(r.wall);
        figures.rows = fields.at(0).toLongLong();
        figures.peak = qMax(figures.peak, fields.at(1).toLongLong());
    }
    figures.state = 1;
    figures.wall = median(walls);
    return figures;
}

double mib(qint64 bytes)
{
    return bytes / 1048576.0;
}

// One log size: every reference, the figures and whether the targets are met.
bool benchOneSize(const QString &folder, int rows, bool twoCores)
{
    // The row count in the name keeps the logs of different sizes apart.
    const QString path = folder + QStringLiteral("/bench_log_%1.csv").arg(rows);
    std::printf("generating %d rows x %d columns ...\n", rows, columns);
    std::fflush(stdout);
    // A row count of 1 or less, which also covers non-numeric arguments that parse to 0, is
    // refused before anything is generated.
    if (rows <= 1 || !generate(path, rows)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return false;
    }
    // MB here is decimal, for the MB/s figures, while the peaks below are given in MiB.
    const double megabytes = QFile(path).size() / 1e6;
    std::printf("file: %.1f MB, %d rows x %d columns, ';' with decimal commas\n", megabytes, rows, columns);
    const double raw = rawReadSeconds(path);
    std::printf("raw read:          %7.3f s  %8.1f MB/s (best of 3)\n", raw, megabytes / raw);
    std::fflush(stdout);

    bool met = true;
    const ReaderFigures threaded = readerRuns(path, 0, QString(), 5);
    const ReaderFigures single = readerRuns(path, 1, QString(), 3);
    if (!threaded.ok || !single.ok) {
        std::printf("the reader failed in its child process\n");
        return false;
    }
    std::printf("vorantix:          %7.3f s whole process, read %.3f s, %8.1f MB/s, %d threads (median of 5)\n",
                threaded.wall, threaded.read, megabytes / threaded.read, threaded.threads);
    std::printf("vorantix 1 thread: %7.3f s whole process, read %.3f s, %8.1f MB/s (median of 3)\n", single.wall,
                single.read, megabytes / single.read);
    // Example: 100 MB read in 0.5 s on 8 threads is 200 MB/s, or 25 MB/s per thread; if one thread
    // takes 2 s, the speed-up is 2 / 0.5 = 4x.
    std::printf("per-thread parse rate: %.1f MB/s on one thread, %.1f MB/s per thread on %d (speed-up %.2fx)\n",
                megabytes / single.read, megabytes / threaded.read / threaded.threads, threaded.threads,
                single.read / threaded.read);
    // Eight bytes per sample plus 64 MiB. Example: if the child reports 21,000,000 samples, the
    // target is 168,000,000 + 67,108,864 = 235,108,864 bytes, about 224.2 MiB, and both peaks must
    // stay within it.
    const double target = threaded.samples * 8.0 + 64.0 * 1024 * 1024;
    const bool memoryMet = threaded.peak <= target && single.peak <= target;
    std::printf("peak RSS: %.1f MiB threaded, %.1f MiB one thread, for %lld samples in %d parameters; "
                "target <= %.1f MiB (8 B/sample + 64 MiB): %s\n",
                mib(threaded.peak), mib(single.peak), static_cast<long long>(threaded.samples), threaded.parameters,
                target / 1048576.0, memoryMet ? "met" : "NOT met");
    met = met && memoryMet;
    // The time target applies to the threaded median over the whole process, and only to logs of
    // at most 1,000,000 rows.
    if (rows <= 1000000) {
        const bool fast = threaded.wall < 0.35;
        std::printf("target: under 0.35 s for this log (whole process): %s\n", fast ? "met" : "NOT met");
        met = met && fast;
    }
    std::fflush(stdout);

    const DuckDbFigures duck = duckDbRuns(path, 0, QString(), 5);
    if (duck.state == -2) {
        std::printf("duckdb:            skipped (needs node and the npm package @duckdb/node-api on NODE_PATH: "
                    "npm install --prefix <folder> @duckdb/node-api, then NODE_PATH=<folder>/node_modules)\n");
    } else if (duck.state < 0 || duck.rows != rows) {
        std::printf("duckdb:            failed\n");
    } else {
        std::printf("duckdb:            %7.3f s whole process, peak RSS %.1f MiB (read_csv, default threads, median "
                    "of 5)\n",
                    duck.wall, mib(duck.peak));
        // DuckDB's time over the reader's, so a value above 1 means the reader was faster. The 4x
        // target applies only from 4,000,000 rows up.
        const double ratio = duck.wall / threaded.wall;
        if (rows >= 4000000) {
            std::printf("ratio vorantix / duckdb: %.2fx (target >= 4x)\n", ratio);
            met = met && ratio >= 4.0;
        } else {
            std::printf("ratio vorantix / duckdb: %.2fx\n", ratio);
        }
    }
    std::fflush(stdout);

    // runTextBench sets this only for the last size.
    if (twoCores) {
        const QString cores = QStringLiteral("0,1");
        if (QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty()) {
            std::printf("2 cores:           skipped (no taskset)\n");
        } else {
            const ReaderFigures pinned = readerRuns(path, 0, cores, 5);
            if (!pinned.ok) {
                std::printf("the reader failed in its child process on 2 cores\n");
                return false;
            }
            std::printf("vorantix, 2 cores: %7.3f s whole process, read %.3f s, %d threads (taskset -c 0,1, median "
                        "of 5)\n",
                        pinned.wall, pinned.read, pinned.threads);
            const DuckDbFigures duck2 = duckDbRuns(path, 2, cores, 5);
            if (duck2.state == 1 && duck2.rows == rows) {
                const double ratio = duck2.wall / pinned.wall;
                std::printf("duckdb, 2 cores:   %7.3f s whole process (SET threads=2, taskset -c 0,1, median of 5)\n",
                            duck2.wall);
                std::printf("ratio vorantix / duckdb on 2 cores: %.2fx (target >= 2x)\n", ratio);
                met = met && ratio >= 2.0;
            } else if (duck2.state != -2) {
                std::printf("duckdb, 2 cores:   failed\n");
            }
        }
    }

    // Best of two. A -2 ends the loop at once. Failed runs (-1) are ignored, and pandas stays -1
    // when both fail.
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
        std::printf("pandas:            skipped (pandas is not installed for /usr/bin/python3: apt install "
                    "python3-pandas)\n");
    else if (pandas < 0)
        std::printf("pandas:            failed\n");
    else
        std::printf("pandas:            %7.3f s whole process (read_csv(sep=';', decimal=','), best of 2), "
                    "ratio vorantix / pandas %.2fx\n",
                    pandas, pandas / threaded.wall);
    // Each log is deleted after its size is done, so only one large file exists at a time.
    QFile::remove(path);
    return met;
}

// Usage: text [rows ...]; without rows the 1,000,000- and the 4,000,000-row logs.
int runTextBench(const QStringList &args)
{
    std::vector<int> sizes;
    for (const QString &arg : args)
        sizes.push_back(arg.toInt());
    // This default applies only when no arguments are given.
    if (sizes.empty())
        sizes = {defaultRows, 4 * defaultRows};
    QTemporaryDir folder;
    bool met = true;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The load average is printed before each size as context for its timings.
        QFile loadFile(QStringLiteral("/proc/loadavg"));
        if (loadFile.open(QIODevice::ReadOnly))
            std::printf("load average: %s\n", loadFile.readAll().trimmed().constData());
        // The 2-core comparison is made on the largest log.
        met = benchOneSize(folder.path(), sizes[i], i + 1 == sizes.size()) && met;
    }
    return met ? 0 : 1;
}

// Runs in a fresh process: one read with the given threads (0 one per usable
// core), then the read's time, samples, peak RSS, parameters and threads.
int runTextChild(const QStringList &args)
{
    // Exit code 2 means no path was given; 1 means the open or the read failed.
    if (args.isEmpty())
        return 2;
    TextLogOptions options;
    // A missing second argument gives 0, one thread per usable core.
    options.threads = args.value(1).toInt();
    // The timer starts before the open, so the open is part of the reported read time.
    QElapsedTimer timer;
    timer.start();
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    TextLogReader reader(options);
    quint32 counter = 0;
    // No progress poll is passed, so this read makes no cancel checks, unlike the scan case.
    const TextLogReader::Result result = reader.read(file, nullptr, nullptr, counter);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result.status != TextLogReader::Status::Read)
        return 1;
    const QVector<LogParam *> *list = &result.params.items();
    qint64 samples = 0;
    for (const LogParam *param : qAsConst(*list))
        samples += param->nSamples();
    // A log of many stretches takes every usable core.
    const size_t threads = options.threads == 1 ? 1 : ColumnMemory::usableCores();
    // These fields are in the order that readerRuns parses them.
    std::printf("%.6f %lld %lld %d %d\n", seconds, static_cast<long long>(samples),
                static_cast<long long>(peakResidentBytes()), list->size(), static_cast<int>(threads));
    return 0;
}

// readerRuns starts this executable under the name "child-text" to reach runTextChild.
BenchCase textCase("text", "Text log reader", &runTextBench);
BenchCase textChildCase("child-text", "Text log reader, one read (child process)", &runTextChild);

} // namespace
