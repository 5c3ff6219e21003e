// The binary-log case: a 200 MB stream of little-endian 16-bit words, 30 per row,
// read by the program in batch mode in a fresh process, against numpy reading the
// same file into 30 float64 column arrays.
#include "benchregistry.h"

#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Words per row; runBinaryChild gives the reader this count of parameters, and the numpy script
// uses the same 30 as n.
constexpr int columns = 30;
constexpr qint64 defaultRows = 3333333; // 199,999,980 bytes

// Writes rows x columns 16-bit words of pseudo-random bytes in 4 MiB blocks. The fixed seed makes
// every run produce the same file, so the last row is known to both readers alike. Returns false
// if the file cannot be opened or a block is written short.
bool generate(const QString &path, qint64 rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::mt19937 random(20261215);
    std::vector<char> block(4 << 20);
    // Two bytes per word, counted as one run of bytes with no row boundaries, so only the last
    // block comes out shorter.
    qint64 left = rows * columns * 2;
    while (left > 0) {
        const qint64 n = qMin<qint64>(left, static_cast<qint64>(block.size()));
        // Each 32-bit draw fills four bytes; the qMin in the copy takes only what is left when the
        // block's end is nearer than four bytes.
        for (qint64 i = 0; i < n; i += 4) {
            const quint32 r = random();
            std::memcpy(block.data() + i, &r, static_cast<size_t>(qMin<qint64>(4, n - i)));
        }
        if (file.write(block.data(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

// What one child read reports. seconds stays -1 when the child fails, times out or prints other
// than four fields, and callers test only that.
struct ChildRun
{
    double seconds = -1;
    qint64 samples = 0;
    qint64 peak = 0;
    double checksum = 0;
};

// Starts this bench executable afresh for one read, waits up to ten minutes, and parses the
// "seconds samples peak checksum" line that runBinaryChild prints.
ChildRun runChild(const QString &path)
{
    ChildRun run;
    QProcess child;
    child.start(benchExecutable(), {QStringLiteral("child-binary"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return run;
    run.seconds = fields.at(0).toDouble();
    run.samples = fields.at(1).toLongLong();
    run.peak = fields.at(2).toLongLong();
    run.checksum = fields.at(3).toDouble();
    return run;
}

// copies and views stay -1 when their run fails; missing is set when there is no python3 or numpy
// cannot be imported.
struct NumpyRun
{
    double copies = -1; // contiguous column arrays, as the program holds them
    double views = -1;  // strided views into one array
    double checksum = 0;
    bool missing = false;
};

// One numpy read in a fresh process, as the program's read is: contiguous column
// copies, or strided views into the one converted array.
NumpyRun numpyRun(const QString &path)
{
    static const char script[] =
        "import sys, time\n"
        "try:\n"
        "    import numpy as np\n"
        "except ImportError:\n"
        "    sys.exit(3)\n"
        "n = 30\n"
        "t = time.perf_counter()\n"
        "a = np.fromfile(sys.argv[1], '<i2').astype(np.float64)\n"
        "if sys.argv[2] == 'copies':\n"
        "    cols = [a[j::n].copy() for j in range(n)]\n"
        "else:\n"
        "    cols = [a[j::n] for j in range(n)]\n"
        "print(time.perf_counter() - t, sum(float(c[-1]) for c in cols))\n";
    NumpyRun run;
    // Without the interpreter the numpy side is skipped rather than counted as failed.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        run.missing = true;
        return run;
    }
    // Each mode gets its own interpreter process and its own read of the file. The checksum kept
    // is the one from the later mode, views.
    for (const QString &mode : {QStringLiteral("copies"), QStringLiteral("views")}) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path, mode});
        if (!python.waitForFinished(600000))
            return run;
        // Exit code 3 is the script's own signal that importing numpy failed.
        if (python.exitCode() == 3) {
            run.missing = true;
            return run;
        }
        if (python.exitCode() != 0)
            return run;
        // value() rather than at(): a short line yields 0 instead of an out-of-range access.
        const QList<QByteArray> fields = python.readAllStandardOutput().trimmed().split(' ');
        (mode == QLatin1String("copies") ? run.copies : run.views) = fields.value(0).toDouble();
        run.checksum = fields.value(1).toDouble();
    }
    return run;
}

// Generates the file in a temporary folder and times three child reads and three numpy runs,
// keeping each side's best. Returns 0 only when both give the same last row and numpy's
// column-copy time is at least twice the program's. With numpy unavailable it prints the program's
// figures and returns 0.
int runBinaryBench(const QStringList &args)
{
    // A non-numeric argument reads as 0 and is turned away by the rows < 1 test, before generate
    // is reached.
    const qint64 rows = args.isEmpty() ? defaultRows : args.first().toLongLong();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench_log.bin"));
    std::printf("generating %lld rows x %d words ...\n", static_cast<long long>(rows), columns);
    std::fflush(stdout);
    if (rows < 1 || !generate(path, rows)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double megabytes = QFile(path).size() / 1e6;
    std::printf("file: %.1f MB, %lld rows x %d little-endian signed 16-bit words\n", megabytes,
                static_cast<long long>(rows), columns);

    // best starts with seconds at -1, so the first successful run is always taken.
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
    std::printf("vorantix:  %7.3f s  %8.1f MB/s (batch mode, fresh process, best of 3)\n", best.seconds,
                megabytes / best.seconds);

    NumpyRun numpy;
    for (int run = 0; run < 3; ++run) {
        const NumpyRun r = numpyRun(path);
        if (r.missing) {
            numpy.missing = true;
            break;
        }
        // Only a run with a positive time counts, and the checksum comes from the same run as the
        // best copies time.
        if (r.copies > 0 && (numpy.copies < 0 || r.copies < numpy.copies)) {
            numpy.copies = r.copies;
            numpy.checksum = r.checksum;
        }
        if (r.views > 0 && (numpy.views < 0 || r.views < numpy.views))
            numpy.views = r.views;
    }
    if (numpy.missing) {
        std::printf("numpy:     skipped (numpy is not installed for /usr/bin/python3: apt install python3-numpy)\n");
        return 0;
    }
    if (numpy.copies < 0) {
        std::printf("numpy:     failed\n");
        return 1;
    }
    std::printf("numpy:     %7.3f s  %8.1f MB/s (fromfile('<i2').astype(float64), 30 contiguous column copies, "
                "fresh process, best of 3)\n",
                numpy.copies, megabytes / numpy.copies);
    std::printf("numpy:     %7.3f s  %8.1f MB/s (the same with 30 strided views instead of copies, fresh process, best of 3)\n",
                numpy.views, megabytes / numpy.views);
    std::printf("same last row: %s\n", numpy.checksum == best.checksum ? "yes" : "NO");
    std::printf("ratio vorantix / numpy: %.2fx with column copies, %.2fx against views (target >= 2x)\n",
                numpy.copies / best.seconds, numpy.views / best.seconds);
    // samples x 8 bytes is the samples' size as doubles: the default 99,999,990 samples make about
    // 762.9 MiB, to set beside the peak.
    std::printf("peak RSS: %.1f MiB for %lld samples (%.1f MiB of samples)\n", best.peak / 1048576.0,
                static_cast<long long>(best.samples), best.samples * 8.0 / 1048576.0);
    // The two sums must be exactly equal, and the 2x target is measured against the column-copy
    // time, not the views.
    return numpy.checksum == best.checksum && numpy.copies / best.seconds >= 2.0 ? 0 : 1;
}

// Runs in a fresh process: one batch-mode read ("INTEL", signed, 30 per row), then
// time, samples, peak RSS and the sum of the last row.
int runBinaryChild(const QStringList &args)
{
    // Code 2 marks a missing path and 1 a failed open.
    if (args.isEmpty())
        return 2;
    // The reader is set up through the shared Settings before FileOperations is made: "INTEL" byte
    // order, signed words, 30 parameters per row and no leading bytes skipped, matching how
    // generate writes the file.
    Settings *settings = Settings::instance();
    settings->setValue(Settings::Processor, QStringLiteral("INTEL"));
    settings->setValue(Settings::Signed, true);
    settings->setValue(Settings::CountParametrs, columns);
    settings->setValue(Settings::BytesOffset, 0);
    FileOperations files;
    files.batchMode = true;
    // Only files.open is timed; counting samples and summing the checksum happen after the clock
    // is read.
    QElapsedTimer timer;
    timer.start();
    QVector<LogParam *> *list = files.open(args.first(), 1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!list)
        return 1;
    qint64 samples = 0;
    double checksum = 0;
    // samples.back() of each parameter is its value in the last row, so this sum corresponds to
    // numpy's sum of c[-1] over the 30 columns.
    for (const LogParam *param : qAsConst(*list)) {
        samples += param->nSamples();
        checksum += param->samples.back();
    }
    std::printf("%.6f %lld %lld %.1f\n", seconds, static_cast<long long>(samples),
                static_cast<long long>(peakResidentBytes()), checksum);
    return 0;
}

// runChild starts this executable with "child-binary" as its first argument, and that is how a
// child reaches runBinaryChild.
BenchCase binaryCase("binary", "Binary log reader", &runBinaryBench);
BenchCase binaryChildCase("child-binary", "Binary log reader, one read (child process)", &runBinaryChild);

} // namespace
