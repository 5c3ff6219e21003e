#ifndef VORANTIX_TEXTEDITOR_H
#define VORANTIX_TEXTEDITOR_H

#include <QString>

#include <functional>

// Opens a file in the desktop's text editor, detached. The path is data only:
// no shell ever sees it.
bool openInTextEditor(const QString &path);

// Tests replace the launcher to see what would be opened; an empty function restores the real one.
void setTextEditorLauncher(const std::function<bool(const QString &)> &launcher);

#endif
