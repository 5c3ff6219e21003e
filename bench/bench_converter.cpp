// The converter case: a panel of 16 oscillogram text files (1,000,000 points x 4
// channels each, Tektronix-style CSV) converted by the converter window in sequence
// mode on the global thread pool, against converting the same files one after
// another on one thread. Each conversion runs in a fresh process for its peak
// memory, three times each in turns (medians); the outputs of both must be byte for
// byte the same apart from the time of writing in their headers. Beside the target
// it prints what the machine itself allows: as many independent one-thread
// processes as the pool has threads, on the same files.
#include "benchregistry.h"

#include "converter/csdconvert.h"
#include "converter/oscilloscopekit.h"
#include "converter/outputnames.h"
#include "converter/processfile.h"
#include "converter/runinputs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int defaultFiles = 16;
constexpr int defaultPoints = 1000000;
constexpr int channels = 4;
constexpr int runs = 3;

bool generate(const QString &path, int points)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("Model,MDO3024\nFirmware Version,1.26\n\nWaveform Type,ANALOG\nHorizontal Units,s\n"
                    "TIME,CH1,CH2,CH3,CH4\n");
    text.reserve(8 << 20);
    unsigned state = 12345;
    for (int i = 0; i < points; ++i) {
        text += QByteArray::number(-0.5 + i * 1e-6, 'e', 6);
        for (int c = 0; c < channels; ++c) {
            state = state * 1103515245u + 12345u;
            text += ',' + QByteArray::number(static_cast<int>((state >> 8) % 20001) / 1000.0 - 10.0, 'f', 3);
        }
        text += '\n';
        if (text.size() > (7 << 20)) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return file.write(text) == text.size();
}

struct ChildRun
{
    double seconds = -1;
    qint64 peak = 0;
    int threads = 0;
};

ChildRun runChild(const QString &mode, const QString &in, const QString &out)
{
    ChildRun run;
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(benchExecutable(), {mode, in, out});
    if (!child.waitForFinished(1200000) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        return run;
    run.seconds = fields.at(0).toDouble();
    run.peak = fields.at(1).toLongLong();
    run.threads = fields.at(2).toInt();
    return run;
}

// The median time of runs of one kind, with the largest peak of them.
ChildRun medianRun(std::vector<ChildRun> runs)
{
    std::sort(runs.begin(), runs.end(), [](const ChildRun &a, const ChildRun &b) { return a.seconds < b.seconds; });
    ChildRun result = runs[runs.size() / 2];
    for (const ChildRun &run : runs)
        result.peak = std::max(result.peak, run.peak);
    return result;
}

// The outputs without their TIME/DATE line, hashed file by file.
QStringList outputDigests(const QString &out)
{
    QStringList digests;
    const QDir dir(out);
    for (const QString &name : dir.entryList({QStringLiteral("*.csd")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash hash(QCryptographicHash::Sha1);
        while (!f.atEnd()) {
            const QByteArray line = f.readLine();
            if (!line.startsWith("TIME='"))
                hash.addData(line);
        }
        digests.append(name + QLatin1Char(' ') + QString::fromLatin1(hash.result().toHex()));
    }
    return digests;
}

QStringList inputFiles(const QString &in)
{
    QStringList files;
    const QDir dir(in);
    for (const QString &name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// What this machine gives for the same work without a shared process: `processes`
// one-thread children started at once, each converting its own share of the
// files, against one child converting one share alone. Their speed-up is the
// machine's own ceiling for a pool of that many threads (cores, memory and disk
// shared, nothing else).
double independentCeiling(const QStringList &files, int processes, const QString &root)
{
    const int share = files.size() / processes;
    if (share < 1)
        return -1;
    QStringList ins, outs;
    for (int p = 0; p < processes; ++p) {
        ins << root + QStringLiteral("/share%1/in").arg(p);
        outs << root + QStringLiteral("/share%1/out").arg(p);
        QDir().mkpath(ins.last());
        for (int i = 0; i < share; ++i) {
            const QString from = files.at(p * share + i);
            if (!QFile::link(from, ins.last() + QLatin1Char('/') + QFileInfo(from).fileName()))
                return -1;
        }
    }
    const ChildRun alone = runChild(QStringLiteral("child-converter-one"), ins.first(), outs.first());
    if (alone.seconds < 0)
        return -1;
    std::vector<std::unique_ptr<QProcess>> children;
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < processes; ++p) {
        QDir(outs.at(p)).removeRecursively();
        QDir().mkpath(outs.at(p));
        children.emplace_back(new QProcess);
        children.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children.back()->start(benchExecutable(), {QStringLiteral("child-converter-one"), ins.at(p), outs.at(p)});
    }
    bool ok = true;
    for (auto &child : children)
        ok = child->waitForFinished(1200000) && child->exitCode() == 0 && ok;
    const double wall = timer.nsecsElapsed() / 1e9;
    QDir(root).removeRecursively();
    return ok ? processes * alone.seconds / wall : -1;
}

int runConverterBench(const QStringList &args)
{
    const int fileCount = args.value(0).isEmpty() ? defaultFiles : args.value(0).toInt();
    const int points = args.value(1).isEmpty() ? defaultPoints : args.value(1).toInt();
    QTemporaryDir folder;
    const QString in = folder.filePath(QStringLiteral("in"));
    const QString out = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(in);
    std::printf("generating %d files of %d points x %d channels ...\n", fileCount, points, channels);
    std::fflush(stdout);
    const QString first = in + QStringLiteral("/osc00.csv");
    if (!generate(first, points))
        return 1;
    for (int i = 1; i < fileCount; ++i) {
        if (!QFile::copy(first, in + QStringLiteral("/osc%1.csv").arg(i, 2, 10, QLatin1Char('0'))))
            return 1;
    }
    std::printf("inputs: %d x %.1f MB\n", fileCount, QFile(first).size() / 1e6);

    // The two kinds take turns; the outputs are compared after their first runs.
    std::vector<ChildRun> ones, pools;
    QStringList oneDigests, poolDigests;
    for (int run = 0; run < runs; ++run) {
        ones.push_back(runChild(QStringLiteral("child-converter-one"), in, out));
        if (run == 0)
            oneDigests = outputDigests(out);
        pools.push_back(runChild(QStringLiteral("child-converter-sequence"), in, out));
        if (run == 0)
            poolDigests = outputDigests(out);
        if (ones.back().seconds < 0 || pools.back().seconds < 0) {
            std::printf("a conversion failed in its child process\n");
            return 1;
        }
    }
    const ChildRun one = medianRun(ones);
    const ChildRun pool = medianRun(pools);
    const bool same = oneDigests.size() == fileCount && oneDigests == poolDigests;
    std::printf("outputs: %d files, %s\n", poolDigests.size(), same ? "the same from both" : "DIFFERENT");

    const double speedUp = one.seconds / pool.seconds;
    const double speedTarget = 0.6 * pool.threads;
    std::printf("median of %d runs each, the largest peak:\n", runs);
    std::printf("one thread:        %7.3f s  peak RSS %7.1f MiB\n", one.seconds, one.peak / 1048576.0);
    std::printf("sequence mode:     %7.3f s  peak RSS %7.1f MiB (%d pool threads)\n", pool.seconds,
                pool.peak / 1048576.0, pool.threads);
    std::printf("speed-up: %.2fx; target >= %.2fx (0.6 x threads): %s\n", speedUp, speedTarget,
                speedUp >= speedTarget ? "met" : "NOT met");
    const double ceiling = independentCeiling(inputFiles(in), pool.threads, folder.filePath(QStringLiteral("shares")));
    if (ceiling > 0)
        std::printf("this machine's ceiling: %d independent one-thread processes, %d files each, %.2fx\n",
                    pool.threads, fileCount / pool.threads, ceiling);
    const double fileData = static_cast<double>(points) * channels * 8.0;
    const double memoryTarget = (pool.threads + 1) * fileData + 64.0 * 1048576.0;
    std::printf("peak RSS target <= %.1f MiB ((threads + 1) x %.1f MiB of samples + 64 MiB): %s\n",
                memoryTarget / 1048576.0, fileData / 1048576.0, pool.peak <= memoryTarget ? "met" : "NOT met");
    return same && speedUp >= speedTarget && pool.peak <= memoryTarget ? 0 : 1;
}

// Child: every file converted one after another on this thread.
int runOneThreadChild(const QStringList &args)
{
    if (args.size() != 2)
        return 2;
    KitInputs kit;
    kit.files = inputFiles(args[0]);
    kit.fileType = 8;
    kit.channelCount = channels;
    QElapsedTimer timer;
    timer.start();
    const QStringList names = outputNames(kit.files);
    for (int i = 0; i < kit.files.size(); ++i) {
        const QString failure =
            processFile(kit.files.at(i), names.at(i), kit.fileType, kit, args[1], QString(), QString());
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return 1;
        }
    }
    std::printf("%.6f %lld 1\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(peakResidentBytes()));
    return 0;
}

// Child: the converter window in sequence mode with one panel of every file.
int runSequenceChild(const QStringList &args)
{
    if (args.size() != 2)
        return 2;
    CsdConvert window;
    OscilloscopeKit *kit = window.kits.first();
    kit->files = inputFiles(args[0]);
    kit->fileType = 8;
    kit->findChild<QSpinBox *>(QStringLiteral("numChannels"))->setValue(channels);
    window.resultDir = args[1];
    QEventLoop wait;
    QObject::connect(&window, &CsdConvert::runFinished, &wait, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&window, "on_startButton_clicked", Qt::DirectConnection);
    if (window.busy)
        wait.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (QDir(args[1]).entryList({QStringLiteral("*.csd")}, QDir::Files).size() != kit->files.size())
        return 1;
    std::printf("%.6f %lld %d\n", seconds, static_cast<long long>(peakResidentBytes()),
                QThreadPool::globalInstance()->maxThreadCount());
    return 0;
}

BenchCase converterCase("converter", "Converter, sequence mode on the thread pool", &runConverterBench);
BenchCase converterOneCase("child-converter-one", "Converter, one thread (child process)", &runOneThreadChild);
BenchCase converterSequenceCase("child-converter-sequence", "Converter, sequence mode (child process)",
                                &runSequenceChild);

} // namespace
