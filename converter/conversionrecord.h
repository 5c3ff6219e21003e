#ifndef VORANTIX_CONVERSIONRECORD_H
#define VORANTIX_CONVERSIONRECORD_H

#include <QMap>
#include <QSet>
#include <QStringList>

#include <mutex>

// What the tasks of one run report, appended on pool threads and read on the GUI
// thread once the tasks that append have finished: the failure texts, the outputs
// written and the notes on them.
//
// The lock is the standard library's: a QMutex that has to wait does so inside
// QtCore, where ThreadSanitizer cannot see it, so it would report the record's own
// guarded updates as races.
struct ConversionRecord
{
    std::mutex mutex;
    QStringList failures;
    // By the input's (or position's) place in the run, so that they read in order
    // whatever order the tasks finish in.
    QMap<int, QStringList> notes;
    // The places whose output was written.
    QSet<int> writtenPlaces;
    int written = 0;

    void fail(const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failures.append(text);
    }
    // The output of the input at `place` was written; its notes go into the
    // end-of-run notes.
    void wrote(int place, const QStringList &outputNotes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++written;
        writtenPlaces.insert(place);
        if (!outputNotes.isEmpty())
            notes[place] += outputNotes;
    }
    QStringList takeFailures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList taken;
        taken.swap(failures);
        return taken;
    }
    bool wasWritten(int place)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return writtenPlaces.contains(place);
    }
    int writtenCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }
    QStringList takeNotes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList taken;
        for (const QStringList &n : qAsConst(notes))
            taken += n;
        notes.clear();
        return taken;
    }
};

#endif
