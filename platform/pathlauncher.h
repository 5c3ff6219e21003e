#ifndef VORANTIX_PATHLAUNCHER_H
#define VORANTIX_PATHLAUNCHER_H

#include <QMutex>
#include <QString>

#include <functional>

// One way of handing a path to the desktop (the text editor, the file manager),
// which tests can replace to see what would be opened. Safe from any thread: the
// converter's workers may launch while the GUI thread replaces it.
class PathLauncher
{
public:
    using Function = std::function<bool(const QString &)>;

    explicit PathLauncher(Function real);

    // Runs the replacement when one is set, else the real way; true when it was taken.
    bool launch(const QString &path) const;
    // An empty function restores the real way.
    void replace(const Function &replacement);

private:
    mutable QMutex mutex;
    const Function real;
    Function replacement;
};

#endif
