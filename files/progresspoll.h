#ifndef VORANTIX_PROGRESSPOLL_H
#define VORANTIX_PROGRESSPOLL_H

#include <functional>

// The cancel-and-percent poll of every long loop of the file layer (text read, LeCroy
// merge, CSV and CSDF writers). Once per unit of work (a line read, a row written) the
// loop asks `cancelled`, and it reports its whole per cent, which is shown only when
// it is not 0 and differs from the one shown last. Either callback may be empty, as in
// batch mode. Widget-free: the file layer wires it to its cancel flag and dialog.
class ProgressPoll
{
public:
    // True when the user asked to stop; the callback clears its flag as it answers.
    using Cancelled = std::function<bool()>;
    using Show = std::function<void(int percent)>;

    ProgressPoll() = default;
    ProgressPoll(Cancelled cancelled, Show show);

    bool cancelled() const;
    void report(int percent);
    // Both for one unit of work: false when cancelled, else reports done of total.
    bool step(double done, double total);

    // The whole per cent of done in total, cut to 0..100. A total that is not
    // positive (a file whose size reads as 0 but has content) gives 0.
    static int percent(double done, double total);

    // For tests: called at every step, on the loop's thread and before the step asks
    // for the cancel, with the work done and its total. A test presses Cancel there,
    // at the point of the loop it chooses, and the loop sees the press at that step
    // instead of racing it to its end. Empty to stop; set only while no loop runs.
    using StepWatch = std::function<void(double done, double total)>;
    static void setStepWatchForTests(StepWatch watch);

private:
    Cancelled cancel;
    Show show;
    int shown = 0;
};

#endif
