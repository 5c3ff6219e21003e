#include "files/progresspoll.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace {

// Read at every step of every loop, the converter's worker threads included; the
// watch behind it changes only while it is false.
std::atomic<bool> watching{false};

ProgressPoll::StepWatch &stepWatch()
{
    static ProgressPoll::StepWatch watch;
    return watch;
}

} // namespace

ProgressPoll::ProgressPoll(Cancelled cancelled, Show shower) : cancel(std::move(cancelled)), show(std::move(shower)) {}

bool ProgressPoll::cancelled() const
{
    return cancel && cancel();
}

void ProgressPoll::report(int percent)
{
    if (percent == 0 || percent == shown)
        return;
    shown = percent;
    if (show)
        show(percent);
}

bool ProgressPoll::step(double done, double total)
{
    if (watching.load(std::memory_order_acquire))
        stepWatch()(done, total);
    if (cancelled())
        return false;
    report(percent(done, total));
    return true;
}

int ProgressPoll::percent(double done, double total)
{
    // Dividing by a zero size and turning the infinity into an int is undefined.
    if (!(total > 0) || !(done > 0))
        return 0;
    const double share = done * 100.0 / total;
    if (!std::isfinite(share) || share >= 100.0)
        return 100;
    return static_cast<int>(share);
}

void ProgressPoll::setStepWatchForTests(StepWatch watch)
{
    watching.store(false, std::memory_order_release);
    stepWatch() = std::move(watch);
    watching.store(static_cast<bool>(stepWatch()), std::memory_order_release);
}
