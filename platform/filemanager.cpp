#include "platform/filemanager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
std::function<bool(const QString &)> &launcherSlot()
{
    static std::function<bool(const QString &)> launcher;
    return launcher;
}
} // namespace

bool showInFileManager(const QString &path)
{
    if (launcherSlot())
        return launcherSlot()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void setFileManagerLauncher(const std::function<bool(const QString &)> &launcher)
{
    launcherSlot() = launcher;
}
