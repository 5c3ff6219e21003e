#ifndef VORANTIX_CONVERSIONRECORD_H
#define VORANTIX_CONVERSIONRECORD_H

#include <QMap>
#include <QMutex>
#include <QStringList>

// What the tasks of one run report, appended on pool threads and read on the GUI
// thread once the tasks that append have finished: the failure texts, the outputs
// written and the notes on them.
struct ConversionRecord
{
    QMutex mutex;
    QStringList failures;
    // By the input's (or position's) place in the run, so that they read in order
    // whatever order the tasks finish in.
    QMap<int, QStringList> notes;
    int written = 0;

    void fail(const QString &text)
    {
        QMutexLocker lock(&mutex);
        failures.append(text);
    }
    // The output of the input at `place` was written; its notes go into the
    // end-of-run notes.
    void wrote(int place, const QStringList &outputNotes)
    {
        QMutexLocker lock(&mutex);
        ++written;
        if (!outputNotes.isEmpty())
            notes[place] += outputNotes;
    }
    QStringList takeFailures()
    {
        QMutexLocker lock(&mutex);
        QStringList taken;
        taken.swap(failures);
        return taken;
    }
    int writtenCount()
    {
        QMutexLocker lock(&mutex);
        return written;
    }
    QStringList takeNotes()
    {
        QMutexLocker lock(&mutex);
        QStringList taken;
        for (const QStringList &n : qAsConst(notes))
            taken += n;
        notes.clear();
        return taken;
    }
};

#endif
