#ifndef VORANTIX_FILEMANAGER_H
#define VORANTIX_FILEMANAGER_H

#include <QString>

#include <functional>

// Shows a file selected in the desktop's file manager (or opens its folder when
// the file manager cannot select). No shell sees the path.
bool showInFileManager(const QString &path);

// Tests replace the launcher; an empty function restores the real one.
void setFileManagerLauncher(const std::function<bool(const QString &)> &launcher);

#endif
