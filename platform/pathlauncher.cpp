#include "platform/pathlauncher.h"

#include <QMutexLocker>

#include <utility>

PathLauncher::PathLauncher(Function real) : real(std::move(real)) {}

bool PathLauncher::launch(const QString &path) const
{
    Function chosen;
    {
        // Copied under the lock and run outside it: a launcher may take long or
        // replace itself.
        QMutexLocker lock(&mutex);
        chosen = replacement ? replacement : real;
    }
    return chosen(path);
}

void PathLauncher::replace(const Function &function)
{
    QMutexLocker lock(&mutex);
    replacement = function;
}
