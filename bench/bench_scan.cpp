// The scan case: four files whose cost used to grow with cells x lines or with the
// square of the columns, read by the program's text reader as an open does (a file,
// the progress poll with its cancel check, every core): a 5 MB oscillogram with CR
// line ends only, one 40 KB line of 20,000 cells and no data, a 54 KB change log of
// 6,000 sparse columns and a 3 MB log of 10 rows x 50,000 columns, and a fifth, an
// older oscillogram with CR line ends whose single line holds numbers. Each must be
// refused or read within a second.
#include "benchregistry.h"

#include "data/logparam.h"
#include "files/progresspoll.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"
#include "scaninputs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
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

BenchCase scanCase("scan", "Text reader scans on CR-only, one-line and wide files", &runScanBench);

} // namespace
