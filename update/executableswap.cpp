#include "update/executableswap.h"

#include "data/logcategories.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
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

// True when the path is, itself and not through a link, the regular file open at
// the descriptor; then the file takes the executable's permissions.
bool isTheDownload(const UpdateNames &names, int handle)
{
#if defined(Q_OS_UNIX)
    struct stat open;
    struct stat atPath;
    if (handle < 0 || ::fstat(handle, &open) != 0 || !S_ISREG(open.st_mode))
        return false;
    if (::lstat(QFile::encodeName(names.newFile).constData(), &atPath) != 0 || !S_ISREG(atPath.st_mode)
        || atPath.st_dev != open.st_dev || atPath.st_ino != open.st_ino)
        return false;
    struct stat executable;
    if (::stat(QFile::encodeName(names.executable).constData(), &executable) == 0)
        ::fchmod(handle, executable.st_mode & 0777);
    return true;
#else
    Q_UNUSED(handle)
    QFile::setPermissions(names.newFile, QFile::permissions(names.executable));
    return QFileInfo(names.newFile).isFile() && !QFileInfo(names.newFile).isSymLink();
#endif
}

} // namespace

SwapResult swapExecutable(const UpdateNames &names, int newFileHandle, const RenameFunction &renameFunction)
{
    const RenameFunction rename = renameFunction ? renameFunction : [](const QString &from, const QString &to) {
        return QFile::rename(from, to);
    };

    SwapResult result;
    if (!isTheDownload(names, newFileHandle)) {
        qCDebug(lcUpdate) << "The new file is not the one downloaded:" << names.newFile;
        result.outcome = SwapResult::NotTheDownload;
        return result;
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = names.setAside(attempt);
        if (QFileInfo::exists(candidate))
            continue;
        if (rename(names.executable, candidate)) {
            result.setAsidePath = candidate;
            break;
        }
    }
    if (result.setAsidePath.isEmpty()) {
        qCDebug(lcUpdate) << "Error renaming old file.";
        result.outcome = SwapResult::SetAsideFailed;
        return result;
    }

    if (rename(names.newFile, names.executable)) {
        result.outcome = SwapResult::Installed;
        return result;
    }
    qCDebug(lcUpdate) << "Error renaming new file.";
    result.outcome = SwapResult::MoveInFailed;
    // Never leave the program without its executable.
    result.restored = rename(result.setAsidePath, names.executable);
    if (!result.restored)
        qCDebug(lcUpdate) << "Error restoring the previous executable from" << result.setAsidePath;
    return result;
}
