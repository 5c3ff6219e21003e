#ifndef VORANTIX_TEXTEDITOR_H
#define VORANTIX_TEXTEDITOR_H

#include <QString>

#include <functional>

// "notepad.exe" started detached on a path: opens the file in the desktop's text
// editor (QDesktopServices::openUrl on its file URL, the path made absolute). The
// path is data only: no shell ever sees it. True when the desktop took the request.
bool openInTextEditor(const QString &path);

// Tests replace the launcher to see what would be opened; an empty function restores the real one.
void setTextEditorLauncher(const std::function<bool(const QString &)> &launcher);

#endif
