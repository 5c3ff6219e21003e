#ifndef VORANTIX_TESTS_CANCELATSTEP_H
#define VORANTIX_TESTS_CANCELATSTEP_H

#include "files/progresspoll.h"

#include "residentmemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>

// Presses Cancel on the read's progress dialog from inside the read loop's step
// number `nth` (from 1), as the user would press it then. The loop asks for the
// cancel right after, so the press lands at that point on any machine, however
// busy, instead of racing the read to its end. The single pass of the rows steps
// once a line; the pass on several threads steps at least once (so the first step
// always comes).
class CancelAtStep
{
public:
    explicit CancelAtStep(int nth)
    {
        ProgressPoll::setStepWatchForTests([this, nth](double, double) {
            if (pressed || ++steps < nth)
                return;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                // The button is what the user presses; cancel() would not emit canceled().
                QPushButton *button = dialog ? dialog->findChild<QPushButton *>() : nullptr;
                if (!button)
                    continue;
                pressed = true;
                residentAtPress = ResidentMemory::now();
                peakReset = ResidentMemory::resetPeak();
                sincePress.start();
                button->click();
                return;
            }
        });
    }
    ~CancelAtStep() { ProgressPoll::setStepWatchForTests({}); }
    CancelAtStep(const CancelAtStep &) = delete;
    CancelAtStep &operator=(const CancelAtStep &) = delete;

    // What the read took on from the press on: the rise of the peak resident memory.
    qint64 peakRiseSincePress() const { return ResidentMemory::peak() - residentAtPress; }

    int steps = 0;
    bool pressed = false;
    qint64 residentAtPress = 0;
    bool peakReset = false;
    // Runs from the press on: how long the read took to end after it.
    QElapsedTimer sincePress;
};

#endif
