#include "platform/texteditor.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QString &)> &launcherSlot()
{
    static std::function<bool(const QString &)> launcher;
    return launcher;
}
} // namespace

bool openInTextEditor(const QString &path)
{
    if (launcherSlot())
        return launcherSlot()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setTextEditorLauncher(const std::function<bool(const QString &)> &launcher)
{
    launcherSlot() = launcher;
}
