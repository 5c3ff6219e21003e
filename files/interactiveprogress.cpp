/*
 * The cancel check reports a press once and clears the flag; the dialog is captured by reference,
 * so one created later still gets percentages.
 */
#include "files/interactiveprogress.h"

#include <QProgressDialog>

ProgressPoll interactiveProgress(bool &cancelRequested, const std::unique_ptr<QProgressDialog> &dialog)
{
    return ProgressPoll(
        [&cancelRequested] {
            if (!cancelRequested)
                return false;
            cancelRequested = false;
            return true;
        },
        [&dialog](int percent) {
            if (dialog)
                dialog->setValue(percent);
        });
}
