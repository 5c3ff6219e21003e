#include "files/progresspoll.h"

#include <cmath>
#include <utility>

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
