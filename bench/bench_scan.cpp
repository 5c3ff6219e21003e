// The scan case: four files whose cost used to grow with cells x lines or with the
// square of the columns, read by the program's text reader as an open does (a file,
// the progress poll with its cancel check, every core): a 5 MB oscillogram with CR
// line ends only, one 40 KB line of 20,000 cells and no data, a 54 KB change log of
// 6,000 sparse columns and a 3 MB log of 10 rows x 50,000 columns, and a fifth, an
// older oscillogram with CR line ends whose single line holds numbers. Each must be
// refused or read within a second. Beside them, the wide-line case: one line of
// millions of numbers, each a parameter of one sample, whose time and memory must
// grow linearly with the columns.
#include "benchregistry.h"

#include "data/logparam.h"
#include "files/progresspoll.h"
#include "files/textlogopen.h"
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

namespace {

struct ScanInput
{
    const char *title;
    QByteArray bytes;
    TextLogOptions options;
};

struct Outcome
{
    double seconds = -1;
    QString text; // the refusal, or columns x rows
};

Outcome readOnce(const QString &path, const TextLogOptions &options)
{
    Outcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return outcome;
    bool cancelRequested = false;
    ProgressPoll progress([&cancelRequested] { return cancelRequested; }, [](int) {});
    QElapsedTimer timer;
    timer.start();
    TextLogReader reader(options);
    quint32 counter = 0;
    TextLogReader::Result result = reader.read(file, nullptr, &progress, counter);
    if (result.status == TextLogReader::Status::Read) {
        const QVector<LogParam *> &list = result.params.items();
        outcome.text = QStringLiteral("read: %1 columns x %2 rows")
                           .arg(list.size())
                           .arg(list.isEmpty() ? 0 : list.first()->nSamples());
    } else {
        outcome.text = QStringLiteral("refused: ") + textLogMessage(result);
    }
    result.params.clear();
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    return outcome;
}

// Usage: scan [runs [scale]]; a scale of 2 doubles every file, to show that the
// times grow with the bytes.
int runScanBench(const QStringList &args)
{
    const int runs = qMax(1, args.value(0, QStringLiteral("5")).toInt());
    const int scale = qMax(1, args.value(1, QStringLiteral("1")).toInt());
    // The reader's header and data lines would print whole 50,000-cell lines.
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    TextLogOptions changeLog;
    changeLog.logType = TextLogOptions::LogType::Change;
    changeLog.absentMark = TextLogOptions::AbsentMark::EmptyCell;
    const std::vector<ScanInput> inputs = {
        {"CR line ends only", ScanInputs::crOnlyOscillogram(scale * (5 << 20)), TextLogOptions()},
        {"20,000 cells, no data", ScanInputs::cellsWithoutData(scale * 20000), TextLogOptions()},
        {"change log, 6,000 sparse columns", ScanInputs::sparseChangeLog(scale * 6000, 2), changeLog},
        {"10 rows x 50,000 columns", ScanInputs::wideLog(10, scale * 50000), TextLogOptions()},
        // Numbers between the CRs: the one line is a data row of generated columns.
        {"CR line ends only, numbers", ScanInputs::crOnlyPointList(scale * (5 << 20)), TextLogOptions()},
    };
    QTemporaryDir folder;
    bool met = true;
    constexpr double target = 1.0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ScanInput &input = inputs[i];
        const QString path = folder.path() + QStringLiteral("/scan_%1.csv").arg(i);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(input.bytes) != input.bytes.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        out.close();
        std::vector<double> times;
        QString text;
        for (int run = 0; run < runs; ++run) {
            const Outcome outcome = readOnce(path, input.options);
            if (outcome.seconds < 0) {
                std::printf("cannot read %s\n", qPrintable(path));
                return 1;
            }
            times.push_back(outcome.seconds);
            text = outcome.text;
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const bool fast = median < target;
        met = met && fast;
        std::printf("%-34s %8.1f KB  %7.3f s (median of %d)  %s  target < %.1f s: %s\n", input.title,
                    input.bytes.size() / 1024.0, median, runs, text.toUtf8().constData(), target,
                    fast ? "met" : "NOT met");
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}

// One line of `columns` numbers and nothing else: a data line without a header, so
// the reader generates the names and every column becomes a parameter of one sample.
QByteArray oneLineOfColumns(int columns)
{
    QByteArray out;
    out.reserve(columns * 2);
    for (int i = 0; i < columns; ++i) {
        if (i)
            out += ';';
        out += static_cast<char>('0' + i % 10);
    }
    out += '\n';
    return out;
}

// Runs in a fresh process: one read of the file as an open does, then
// "seconds peak-before peak-after parameters samples" (no parameters when refused).
int runWideLineChild(const QStringList &args)
{
    if (args.isEmpty())
        return 2;
    QLoggingCategory::setFilterRules(QStringLiteral("vorantix.files.debug=false"));
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const qint64 before = peakResidentBytes();
    ProgressPoll progress([] { return false; }, [](int) {});
    QElapsedTimer timer;
    timer.start();
    TextLogReader reader;
    quint32 counter = 0;
    TextLogReader::Result result = reader.read(file, nullptr, &progress, counter);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A refusal prints no parameters (the memory plan of a file that cannot fit).
    if (result.status != TextLogReader::Status::Read && result.status != TextLogReader::Status::TooLargeForMemory)
        return 1;
    qint64 samples = 0;
    for (const LogParam *param : result.params)
        samples += param->nSamples();
    std::printf("%.6f %lld %lld %d %lld\n", seconds, static_cast<long long>(before),
                static_cast<long long>(peakResidentBytes()), result.params.size(), static_cast<long long>(samples));
    return 0;
}

// Reads the file in a child process; false when the child failed.
bool readInChild(const QString &path, QList<QByteArray> *fields)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(benchExecutable(), {QStringLiteral("child-wideline"), path});
    *fields = child.waitForFinished(600000) && child.exitCode() == 0
                  ? child.readAllStandardOutput().trimmed().split(' ')
                  : QList<QByteArray>();
    return fields->size() == 5;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// Usage: wideline [columns ...] (default 1000000 2000000 5000000). Each file is read
// in a child process of its own, so that its peak memory is the read's alone; the
// cost per parameter is the rise of the peak over the parameters. Last, the refusal
// of 1,000,000 names over 20,000 short rows.
int runWideLineBench(const QStringList &args)
{
    QList<int> sizes;
    for (const QString &arg : args)
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {1000000, 2000000, 5000000};
    QTemporaryDir folder;
    bool met = true;
    QList<QByteArray> fields;
    for (int columns : qAsConst(sizes)) {
        const QString path = folder.path() + QStringLiteral("/line_%1.csv").arg(columns);
        const QByteArray bytes = oneLineOfColumns(columns);
        if (!writeFile(path, bytes)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        const bool read = readInChild(path, &fields);
        QFile::remove(path);
        if (!read) {
            std::printf("the read of %d columns failed in its child process\n", columns);
            return 1;
        }
        const double seconds = fields.at(0).toDouble();
        const qint64 rise = fields.at(2).toLongLong() - fields.at(1).toLongLong();
        const double perMillion = seconds / (columns / 1e6);
        const bool fast = perMillion < 1.0;
        met = met && fast;
        std::printf("one line of %7d columns  %8.1f KB  %7.3f s (%.3f s per million cells)  peak +%6.1f MB"
                    " (%5.1f bytes per parameter)  %s parameters, %s samples  target < 1 s per million: %s\n",
                    columns, bytes.size() / 1024.0, seconds, perMillion, rise / 1e6,
                    static_cast<double>(rise) / columns, fields.at(3).constData(), fields.at(4).constData(),
                    fast ? "met" : "NOT met");
        std::fflush(stdout);
    }
    const QString path = folder.path() + QStringLiteral("/names.csv");
    const QByteArray bytes = ScanInputs::namesOverShortRows(1000000, 20000);
    if (!writeFile(path, bytes) || !readInChild(path, &fields) || fields.at(3) != "0") {
        std::printf("the plan of 1,000,000 names over 20,000 rows was not refused\n");
        return 1;
    }
    const double seconds = fields.at(0).toDouble();
    const qint64 rise = fields.at(2).toLongLong() - fields.at(1).toLongLong();
    const bool fast = seconds < 1.0;
    met = met && fast;
    std::printf("1,000,000 names over 20,000 rows %8.1f KB  refused in %.3f s  peak +%.1f MB"
                "  target < 1 s: %s\n",
                bytes.size() / 1024.0, seconds, rise / 1e6, fast ? "met" : "NOT met");
    return met ? 0 : 1;
}

BenchCase scanCase("scan", "Text reader scans on CR-only, one-line and wide files", &runScanBench);
BenchCase wideLineCase("wideline", "Text reader on one line of millions of columns", &runWideLineBench);
BenchCase wideLineChildCase("child-wideline", "Text reader, one wide line (child process)", &runWideLineChild);

} // namespace
