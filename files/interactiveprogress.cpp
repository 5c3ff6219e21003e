#include "files/interactiveprogress.h"

#include <QProgressDialog>

ExportProgress interactiveProgress(bool &cancelRequested, QProgressDialog *dialog)
{
    ExportProgress progress;
    progress.cancelled = [&cancelRequested] {
        if (!cancelRequested)
            return false;
        cancelRequested = false;
        return true;
    };
    if (dialog)
        progress.percent = [dialog](int percent) { dialog->setValue(percent); };
    return progress;
}
