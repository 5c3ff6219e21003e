#ifndef VORANTIX_POOLSTART_H
#define VORANTIX_POOLSTART_H

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <mutex>
#include <utility>

// The lock that orders a task's start after what its starter wrote before it.
inline std::mutex &poolStartLock()
{
    static std::mutex lock;
    return lock;
}

// Runs `task` on the global pool. The pool hands a task to its thread under a
// QMutex inside Qt, which ThreadSanitizer cannot see (Qt is built without it), so
// it would take every value the starter wrote before the start and the task reads
// (the window's run inputs, the shared record) for a race. A lock of the standard
// library, which it sees, held around the start and taken first by the task, makes
// that order visible; it costs one uncontended lock per task.
template <class Task> QFuture<void> startOnPool(Task task)
{
    std::lock_guard<std::mutex> starting(poolStartLock());
    return QtConcurrent::run(QThreadPool::globalInstance(), [task = std::move(task)]() mutable {
        { std::lock_guard<std::mutex> started(poolStartLock()); }
        task();
    });
}

#endif
