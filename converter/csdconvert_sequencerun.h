#ifndef VORANTIX_CSDCONVERT_SEQUENCERUN_H
#define VORANTIX_CSDCONVERT_SEQUENCERUN_H

#include "converter/csdconvert.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// The failure texts of one run, appended by the file tasks on pool threads and read
// on the GUI thread once all tasks of a panel have finished.
struct ConversionErrors
{
    QMutex mutex;
    QStringList texts;

    void append(const QString &text)
    {
        QMutexLocker lock(&mutex);
        texts.append(text);
    }
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        QStringList taken;
        taken.swap(texts);
        return taken;
    }
};

// Where a sequence run stands: the panel whose files are being converted and the
// watchers of its tasks. The run moves on from the watchers' finished handlers.
struct CsdConvert::SequenceRun
{
    int panel = 0;
    int panelCount = 0;
    int panelFiles = 0;
    int finished = 0;
    int filesBefore = 0;
    int totalFiles = 0;
    QList<QFutureWatcher<void> *> watchers;
    std::shared_ptr<ConversionErrors> errors = std::make_shared<ConversionErrors>();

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
