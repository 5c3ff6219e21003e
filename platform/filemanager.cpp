/*
 * Reveals a file in the desktop's file manager through one shared PathLauncher. Its real way first
 * sends ShowItems over the session bus, then falls back to opening the file's folder. The
 * FileManager helpers build the URLs and the bus message and are declared in the header, so they
 * can be checked on their own. A launcher set through setFileManagerLauncher is run instead of the
 * real way until an empty one clears it.
 */
#include "platform/filemanager.h"

#include "platform/pathlauncher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace FileManager {

const char *const service = "org.freedesktop.FileManager1";
const char *const objectPath = "/org/freedesktop/FileManager1";
const char *const interface = "org.freedesktop.FileManager1";

QUrl fileUrl(const QString &path)
{
    // absoluteFilePath resolves a relative path against the working directory, so the URL names
    // the same file wherever the receiving program runs.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

QUrl folderUrl(const QString &path)
{
    // absolutePath drops the file name: "data/run.csv" gives the absolute form of "data".
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}

QDBusMessage showItemsMessage(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(objectPath),
                                                       QLatin1String(interface), QStringLiteral("ShowItems"));
    // FullyEncoded percent-escapes spaces and non-ASCII characters, so the path travels as a plain
    // URI string.
    call << QStringList{fileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    return call;
}

bool showItemsOverDBus(const QString &path, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface)
        return false;
    const QString name = QLatin1String(service);
    const bool registered = busInterface->isServiceRegistered(name).value();
    // A service that is not running but is activatable is still called, because the bus starts it
    // on demand.
    if (!registered && !busInterface->activatableServiceNames().value().contains(name))
        return false;
    // This blocks the caller for up to timeoutMs; an error reply or a timeout gives false, and the
    // caller then opens the folder.
    const QDBusMessage reply = bus.call(showItemsMessage(path), QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace FileManager

namespace {

PathLauncher &fileManagerLauncher()
{
    // Built on first use; this lambda is the real way, kept for when a replacement is cleared.
    static PathLauncher launcher([](const QString &path) {
        if (FileManager::showItemsOverDBus(path))
            return true;
        return QDesktopServices::openUrl(FileManager::folderUrl(path));
    });
    return launcher;
}

} // namespace

bool showInFileManager(const QString &path)
{
    return fileManagerLauncher().launch(path);
}

void setFileManagerLauncher(const std::function<bool(const QString &)> &launcher)
{
    fileManagerLauncher().replace(launcher);
}
