#include "update/executableswap.h"

#include "data/logcategories.h"
#include "update/updateenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

QString UpdateNames::setAside(int attempt) const
{
    if (attempt == 0)
        return setAsideStem + setAsideSuffix;
    return setAsideStem + QStringLiteral(" (%1)").arg(attempt) + setAsideSuffix;
}

UpdateNames formUpdateNames(const QString &executablePath, const QString &updateName, const QString &version,
                            const QUrl &executableFolderUrl)
{
    const QFileInfo info(executablePath);
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    const QString dotSuffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;

    // Built by concatenation, not by filling markers: a folder or file name that
    // itself holds "%1" must come out unchanged.
    UpdateNames names;
    names.downloadName = updateName + dotSuffix;
    if (executableFolderUrl.isValid())
        names.downloadUrl = QUrl(executableFolderUrl.toString() + names.downloadName);
    names.newFile = folder + QLatin1Char('/') + base + QStringLiteral(".new") + dotSuffix;
    names.executable = folder + QLatin1Char('/') + base + dotSuffix;
    names.setAsideStem = folder + QLatin1Char('/') + base + QStringLiteral(".old_") + version;
    names.setAsideSuffix = dotSuffix;
    return names;
}

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#if defined(Q_OS_UNIX)
// The device and inode of the download, from its open handle; false when the
// handle is no regular file.
bool downloadIdentity(int handle, struct stat *identity)
{
    return handle >= 0 && ::fstat(handle, identity) == 0 && S_ISREG(identity->st_mode);
}

// True when the path is, itself and not through a link, the file of that identity.
bool pathHolds(const QString &path, const struct stat &identity)
{
    struct stat atPath;
    return ::lstat(QFile::encodeName(path).constData(), &atPath) == 0 && S_ISREG(atPath.st_mode)
        && atPath.st_dev == identity.st_dev && atPath.st_ino == identity.st_ino;
}
#endif

// True when the path holds the regular file open at the handle, itself and not
// through a link.
bool holdsTheDownload(const QString &path, int handle)
{
#if defined(Q_OS_UNIX)
    struct stat identity;
    return downloadIdentity(handle, &identity) && pathHolds(path, identity);
#else
    Q_UNUSED(handle)
    return QFileInfo(path).isFile() && !QFileInfo(path).isSymLink();
#endif
}

// Anything at the path, a link included (dangling or not), takes the name; so does
// a name that cannot even be looked at.
bool nameTaken(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat atPath;
    return ::lstat(QFile::encodeName(path).constData(), &atPath) == 0 || errno != ENOENT;
#else
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
#endif
}

// Gives the download the executable's permissions through its handle. Empty when
// they are set, else why not.
QString copyMode(const UpdateNames &names, int handle)
{
    const QString failed = QStringLiteral("Загруженному файлу %1 не удалось дать права доступа файла %2: %3")
                               .arg(shown(names.newFile), shown(names.executable));
#if defined(Q_OS_UNIX)
    struct stat executable;
    if (::stat(QFile::encodeName(names.executable).constData(), &executable) != 0)
        return failed.arg(qt_error_string(errno));
    int modeHandle = handle;
    int refused = -1;
    if (UpdateEnvironment::modeCopyRefused()) {
        // For a test: the same file through a descriptor that fchmod refuses.
#if defined(O_PATH)
        refused = ::open(QFile::encodeName(names.newFile).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#endif
        modeHandle = refused;
    }
    const int error = ::fchmod(modeHandle, executable.st_mode & 0777) == 0 ? 0 : errno;
    if (refused >= 0)
        ::close(refused);
    return error == 0 ? QString() : failed.arg(qt_error_string(error));
#else
    Q_UNUSED(handle)
    if (!QFile::setPermissions(names.newFile, QFile::permissions(names.executable)))
        return failed.arg(QStringLiteral("права не изменены"));
    return QString();
#endif
}

QString renameFailure(const QString &from, const QString &to, const QString &why)
{
    return QStringLiteral("Не удалось переименовать %1 в %2: %3").arg(shown(from), shown(to), why);
}

} // namespace

namespace {

#if defined(Q_OS_UNIX)
// How a move by hard link went: each step's errno value, 0 where it succeeded or
// was not taken.
struct LinkMove {
    int linkError = 0;    // the link at the new name: nothing changed when it failed
    int removalError = 0; // the removal of the old name, after the link was made
    int undoError = 0;    // the removal of that link again, after the above failed
};

// A hard link is made only where nothing lies yet, a link included; then the old
// name goes. When the old name cannot be removed, the link is removed again, so
// that nothing changed; only when that fails too is the link left.
LinkMove linkThenUnlink(const QByteArray &source, const QByteArray &target)
{
    LinkMove move;
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), UpdateEnvironment::extraLinkFlags())
        != 0) {
        move.linkError = errno;
        return move;
    }
    if (::unlinkat(AT_FDCWD, source.constData(), UpdateEnvironment::extraUnlinkFlags(false)) == 0)
        return move;
    move.removalError = errno;
    if (::unlinkat(AT_FDCWD, target.constData(), UpdateEnvironment::extraUnlinkFlags(true)) != 0)
        move.undoError = errno;
    return move;
}

// Why a move by hard link failed after its link was made: the old name that could
// not be removed and why, and whether the link was removed again or left.
QString removalFailure(const QString &from, const QString &to, const LinkMove &move)
{
    const QString made = QStringLiteral("жёсткая ссылка %1 на файл сделана, но прежнее имя %2 удалить не удалось (%3)")
                             .arg(shown(to), shown(from), qt_error_string(move.removalError));
    if (move.undoError == 0)
        return made + QStringLiteral(", и ссылка %1 удалена").arg(shown(to));
    return made + QStringLiteral(", а ссылку %1 удалить тоже не удалось (%2): она осталась в папке")
                      .arg(shown(to), qt_error_string(move.undoError));
}
#endif

} // namespace

bool renameNoReplace(const QString &from, const QString &to, QString *why, bool *unsupported)
{
    if (unsupported)
        *unsupported = false;
#if defined(Q_OS_LINUX)
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE | UpdateEnvironment::extraRenameFlags())
        == 0)
        return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // The NFS client, 9p and FUSE without rename2 refuse any flag of a rename (an
        // old kernel has no renameat2 at all): the hard link never replaces either.
        const LinkMove move = linkThenUnlink(source, target);
        if (move.linkError == 0 && move.removalError == 0)
            return true;
        if (move.linkError != EEXIST) {
            // No other name fares better: links are not made here, or the old name
            // cannot be removed whatever the new one.
            if (unsupported)
                *unsupported = true;
            if (why) {
                const QString folder = QStringLiteral("файловая система папки %1 не переименовывает файл без замены "
                                                      "другого (%2)")
                                           .arg(shown(QFileInfo(to).absolutePath()), qt_error_string(error));
                *why = move.linkError != 0
                    ? folder + QStringLiteral(" и не делает жёстких ссылок (%1)").arg(qt_error_string(move.linkError))
                    : folder + QStringLiteral("; ") + removalFailure(from, to, move);
            }
            return false;
        }
        error = move.linkError;
    }
#elif defined(Q_OS_WIN)
    // Without MOVEFILE_REPLACE_EXISTING nor MOVEFILE_COPY_ALLOWED: a rename alone.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), 0))
        return true;
    const int error = int(::GetLastError());
#else
    const LinkMove move = linkThenUnlink(QFile::encodeName(from), QFile::encodeName(to));
    if (move.linkError == 0 && move.removalError == 0)
        return true;
    if (move.linkError == 0) {
        if (unsupported)
            *unsupported = true;
        if (why)
            *why = removalFailure(from, to, move);
        return false;
    }
    const int error = move.linkError;
#endif
    if (why)
        *why = qt_error_string(error);
    return false;
}

void discardDownload(const UpdateNames &names, int newFileHandle)
{
    if (holdsTheDownload(names.newFile, newFileHandle))
        QFile::remove(names.newFile);
}

SwapResult swapExecutable(const UpdateNames &names, int newFileHandle, const RenameFunction &renameFunction)
{
    // Where the folder cannot rename without the risk of replacing, no other name
    // fares better: that is said once.
    bool unsupported = false;
    const RenameFunction rename = renameFunction
        ? renameFunction
        : RenameFunction([&unsupported](const QString &from, const QString &to, QString *why) {
              return renameNoReplace(from, to, why, &unsupported);
          });

    SwapResult result;
    if (!holdsTheDownload(names.newFile, newFileHandle)) {
        qCDebug(lcUpdate) << "The new file is not the one downloaded:" << names.newFile;
        result.outcome = SwapResult::NotTheDownload;
        result.reason = QStringLiteral("Загруженный файл подменён после проверки: ") + shown(names.newFile)
            + QStringLiteral("; обновление не установлено.");
        return result;
    }
    // A file moved in without the executable's rights would not start.
    result.reason = copyMode(names, newFileHandle);
    if (!result.reason.isEmpty()) {
        qCDebug(lcUpdate) << "The new file's permissions were not set:" << result.reason;
        result.outcome = SwapResult::ModeNotSet;
        return result;
    }

    QString why;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = names.setAside(attempt);
        if (nameTaken(candidate))
            continue;
        if (rename(names.executable, candidate, &why)) {
            result.setAsidePath = candidate;
            break;
        }
        why = renameFailure(names.executable, candidate, why);
        if (unsupported)
            break;
    }
    if (result.setAsidePath.isEmpty()) {
        qCDebug(lcUpdate) << "Error renaming old file.";
        result.outcome = SwapResult::SetAsideFailed;
        result.reason = why.isEmpty() ? QStringLiteral("Все имена от %1 до %2 заняты.")
                                            .arg(shown(names.setAside(0)), shown(names.setAside(99)))
                                      : why;
        return result;
    }

    if (!rename(names.newFile, names.executable, &why)) {
        qCDebug(lcUpdate) << "Error renaming new file.";
        result.outcome = SwapResult::MoveInFailed;
        result.reason = renameFailure(names.newFile, names.executable, why);
        // Never leave the program without its executable.
        result.restored = rename(result.setAsidePath, names.executable, &why);
    } else if (holdsTheDownload(names.executable, newFileHandle)) {
        result.outcome = SwapResult::Installed;
        return result;
    } else {
        // Another file took the new file's place between the check and the move-in:
        // it goes back where it lay, and the previous build back into place.
        qCDebug(lcUpdate) << "The file moved in is not the one downloaded:" << names.executable;
        result.outcome = SwapResult::NotTheDownload;
        result.reason = QStringLiteral("Загруженный файл подменён при установке: ") + shown(names.newFile)
            + QStringLiteral("; обновление отменено.");
        result.restored = rename(names.executable, names.newFile, &why)
            && rename(result.setAsidePath, names.executable, &why);
    }
    if (!result.restored) {
        qCDebug(lcUpdate) << "Error restoring the previous executable from" << result.setAsidePath;
        result.reason += QStringLiteral("\nПредыдущая версия программы осталась в файле ") + shown(result.setAsidePath);
    }
    return result;
}
