#ifndef VORANTIX_FILEMANAGER_H
#define VORANTIX_FILEMANAGER_H

#include <QString>
#include <QUrl>

#include <functional>

class QDBusMessage;

// "explorer /select," on a path: shows the file selected in the desktop's file
// manager through org.freedesktop.FileManager1.ShowItems on the session bus, when
// a bus is connected and a file manager is registered or activatable there and
// answers the call; else opens the file's folder (QDesktopServices::openUrl).
// No shell sees the path: it travels as a file URL, data only. Returns true when
// either way was taken successfully.
bool showInFileManager(const QString &path);

// Tests replace the launcher; an empty function restores the real one.
void setFileManagerLauncher(const std::function<bool(const QString &)> &launcher);

namespace FileManager {

extern const char *const service;   // "org.freedesktop.FileManager1"
extern const char *const objectPath; // "/org/freedesktop/FileManager1"
extern const char *const interface;  // "org.freedesktop.FileManager1"

// The file URL of the path (made absolute against the working directory).
QUrl fileUrl(const QString &path);
// The URL of the path's folder, opened when the file manager cannot select.
QUrl folderUrl(const QString &path);
// The ShowItems call for the path: arguments the one-entry URI list and an empty
// startup id.
QDBusMessage showItemsMessage(const QString &path);
// Sends the call on the session bus (at most timeoutMs); true when a file manager
// is on the bus and answered without error.
bool showItemsOverDBus(const QString &path, int timeoutMs = 5000);

} // namespace FileManager

#endif
