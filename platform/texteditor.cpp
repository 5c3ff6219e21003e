#include "platform/texteditor.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

QMutex launcherMutex;

std::function<bool(const QString &)> &launcherSlot()
{
    static std::function<bool(const QString &)> launcher;
    return launcher;
}

} // namespace

bool openInTextEditor(const QString &path)
{
    std::function<bool(const QString &)> launcher;
    {
        QMutexLocker lock(&launcherMutex);
        launcher = launcherSlot();
    }
    if (launcher)
        return launcher(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void setTextEditorLauncher(const std::function<bool(const QString &)> &launcher)
{
    QMutexLocker lock(&launcherMutex);
    launcherSlot() = launcher;
}
