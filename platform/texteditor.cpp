/*
 * Opens a file with the desktop's default handler through one shared PathLauncher, whose real way
 * hands over an absolute file URL; setTextEditorLauncher can swap that way out.
 */
#include "platform/texteditor.h"

#include "platform/pathlauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

PathLauncher &editorLauncher()
{
    static PathLauncher launcher([](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    });
    return launcher;
}

} // namespace

bool openInTextEditor(const QString &path)
{
    return editorLauncher().launch(path);
}

void setTextEditorLauncher(const std::function<bool(const QString &)> &launcher)
{
    editorLauncher().replace(launcher);
}
