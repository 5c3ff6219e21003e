#ifndef VORANTIX_CSDCONVERT_SEQUENCERUN_H
#define VORANTIX_CSDCONVERT_SEQUENCERUN_H

#include "converter/csdconvert.h"

#include "converter/conversionrecord.h"

#include <QList>

// Where a sequence run stands: the panel whose files are being converted and the
// watchers of its tasks. The run moves on from the watchers' finished handlers.
struct CsdConvert::SequenceRun
{
    int panel = 0;
    int panelCount = 0;
    int panelFiles = 0;
    int finished = 0;
    // Of the panel's finished files, those whose output was written: the count shown.
    int panelWritten = 0;
    int filesBefore = 0;
    int totalFiles = 0;
    QList<QFutureWatcher<void> *> watchers;
    std::shared_ptr<ConversionRecord> record = std::make_shared<ConversionRecord>();

    // Waits for the tasks still running and frees their watchers without running
    // their handlers (the window is going away).
    void abandon()
    {
        for (QFutureWatcher<void> *w : qAsConst(watchers)) {
            w->disconnect();
            w->waitForFinished();
            delete w;
        }
        watchers.clear();
    }
};

#endif
