#ifndef VORANTIX_MERGEJOB_H
#define VORANTIX_MERGEJOB_H

#include <QString>

#include <atomic>
#include <functional>

struct RunInputs;

// The merge run's work, widget-free, on one pool thread: for every file position the
// position's file of every panel is read, their channels are joined panel after
// panel and written as one ".csd" file named after the first panel's file. The stop
// flag is looked at after each input read, each channel joined and each output
// written. The callbacks run on the job's thread.
class MergeJob
{
public:
    // `done` counts the outputs written, not the positions tried.
    using Progress = std::function<void(int done, int total)>;
    using Error = std::function<void(const QString &text)>;
    // A position's output was written; the notes name the channels that were
    // repeated or cut to the first channel's number of points, and a new name.
    using Written = std::function<void(int position, const QStringList &notes)>;

    MergeJob(const RunInputs &inputs, const std::atomic<bool> &stopRequested, Progress progress, Error error,
             Written written);

    void run();

private:
    // One position; false ends the job (an input not read, a channel mismatch, a stop).
    bool mergePosition(int position, int total);

    const RunInputs &inputs;
    const std::atomic<bool> &stopRequested;
    Progress progress;
    Error error;
    Written written;
    // The outputs written so far: the count that the progress reports.
    int writtenCount = 0;
};

#endif
