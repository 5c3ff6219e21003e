/*
 * Installs the server's newer build after a fixed series of refusals, followed by one download.
 * install first refuses a hosted process, a publisher key of the wrong size, an unset server, an
 * unwritable program folder and a server build that is not newer. Each refusal shows a failure and
 * returns before anything is fetched. It then forms the update names, starts the Downloader and
 * runs a modal progress dialog. Everything after the download runs in the downloadFinished handler
 * inside that dialog's event loop. The handler verifies the file through checkDownload, swaps the
 * executable, and discards the download on any outcome except Installed.
 */
#include "update/selfupdate.h"

#include "data/logcategories.h"
#include "update/downloader.h"
#include "update/executableformat.h"
#include "update/executableswap.h"
#include "update/signature.h"
#include "update/syncfetch.h"
#include "update/updateenvironment.h"
#include "update/updatemessages.h"
#include "update/versioncheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>

#include <climits>

namespace {

// The version the server offers, when it is newer than the running one; empty
// (with the reason) when not.
QString offeredVersion(const QString &running, QString *reason)
{
    // The version is asked for again at install time, so the signature is checked against the
    // version the server offers now.
    const VersionCheck offered =
        checkVersion(running, UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::versionPath)));
    // Only status 1 yields a version. Status 0 gives the message that the version could not be
    // fetched; any other status gives the message that nothing newer is on the server, with the
    // server's version.
    if (offered.status == 1)
        return offered.serverVersion.trimmed();
    *reason = offered.status == 0
        ? QStringLiteral("Версию обновления на сервере получить не удалось.")
        : QStringLiteral("На сервере нет версии новее установленной: ") + offered.serverVersion.trimmed();
    return QString();
}

// The publisher's detached signature lies beside the executable on the server; it
// signs the file as the offered version under the name it is fetched by. The file
// checked is the one the download wrote, through its open handle. Empty when it
// verifies and is an executable of this machine, else why not.
QString checkDownload(const UpdateNames &names, QFile &file, const QString &version, const QByteArray &key)
{
    // The signature's address is the download address with ".sig" appended. It is fetched with
    // FetchRedirects::None, so a redirect response arrives as its own status and is refused by the
    // check below.
    const QUrl signatureUrl(names.downloadUrl.toString() + QStringLiteral(".sig"));
    const FetchResult fetched = fetchSynchronously(signatureUrl, FetchLimit::signature, FetchRedirects::None);
    const QString shownUrl = signatureUrl.toDisplayString(QUrl::RemoveUserInfo);
    if (fetched.outcome == FetchResult::TimedOut)
        return QStringLiteral("Подпись обновления %1 не получена: сервер не ответил вовремя.").arg(shownUrl);
    if (fetched.outcome == FetchResult::Failed)
        return QStringLiteral("Подпись обновления не получена: ") + fetched.errorText;
    if (fetched.httpStatus != 200)
        return QStringLiteral("Подпись обновления %1 не получена: сервер ответил кодом %2.")
            .arg(shownUrl)
            .arg(fetched.httpStatus);
    // A body of any size other than signatureBytes is refused before verification, with its actual
    // size: a 65-byte body is reported as 65 bytes instead of 64.
    if (fetched.body.size() != UpdateSignature::signatureBytes)
        return QStringLiteral("Подпись обновления %1 не получена: в ней %2 байт вместо %3.")
            .arg(shownUrl)
            .arg(fetched.body.size())
            .arg(UpdateSignature::signatureBytes);
    // The signature over version, server name and content is checked first, then the executable
    // format. Only a file that passes both gets the empty string. The texts say the file is
    // removed; the caller's discardDownload does that.
    if (!UpdateSignature::verifyDevice(version, names.downloadName, file, fetched.body, key))
        return QStringLiteral("Загруженный файл не подписан издателем программы как версия %1; он удалён.")
            .arg(version);
    if (!ExecutableFormat::runsHere(file))
        return QStringLiteral("Загруженный файл не является исполняемым файлом программы для этого компьютера; "
                              "он удалён.");
    return QString();
}

} // namespace

void showDownloadProgress(QProgressDialog &dialog, qint64 received, qint64 total)
{
    // A range of 0..0 makes QProgressDialog show its busy indicator instead of a bar.
    if (total <= 0) {
        dialog.setRange(0, 0);
        return;
    }
    // Worked example: for a total of 5,000,000,000, shifting by 1 gives 2,500,000,000, which is
    // still above INT_MAX, so shift becomes 2. The range is then 0..1,250,000,000, and received is
    // shifted by the same amount.
    int shift = 0;
    while ((total >> shift) > INT_MAX)
        ++shift;
    dialog.setRange(0, static_cast<int>(total >> shift));
    // received is clamped into 0..total first, so a count past the announced total shows a full
    // bar and a negative count an empty one.
    dialog.setValue(static_cast<int>(qBound<qint64>(0, received, total) >> shift));
}

void SelfUpdate::install()
{
    if (UpdateEnvironment::isHostedProcess()) {
        qCDebug(lcUpdate) << "Update refused: this window runs inside a host program";
        UpdateMessages::showFailure(1, QStringLiteral("Окно открыто внутри другой программы: её исполняемый файл "
                                                      "не заменяется."));
        return;
    }
    const QByteArray key = UpdateEnvironment::publicKey();
    // A key of any other size, an empty one included, refuses the install, since verifyDevice
    // would reject every signature under it.
    if (key.size() != UpdateSignature::publicKeyBytes) {
        qCDebug(lcUpdate) << "Update refused: no publisher key was built in";
        UpdateMessages::showFailure(1, QStringLiteral("В программу не встроен ключ издателя: подлинность "
                                                      "обновления проверить нельзя, поэтому оно не устанавливается."));
        return;
    }
    const QUrl folderUrl =
        UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::executableFolderPath));
    if (!folderUrl.isValid()) {
        qCDebug(lcUpdate) << "Update refused: no update server:" << UpdateEnvironment::serverBaseForLog();
        UpdateMessages::showFailure(
            1, QStringLiteral("Адрес сервера обновлений (настройка \"UPDATE_SERVER\") не задан."));
        return;
    }
    // Asked before anything is fetched: without the right to write beside the
    // executable the download could not even be stored.
    const QString folder = QFileInfo(UpdateEnvironment::executablePath()).absolutePath();
    QString why;
    if (!UpdateEnvironment::folderTakesUpdate(folder, &why)) {
        qCDebug(lcUpdate) << "Update refused: the program's folder cannot be written" << folder << why;
        UpdateMessages::showFailure(1, UpdateMessages::writeRightNeeded(folder) + QLatin1Char('\n') + why);
        return;
    }
    // Only a build newer than this one is taken, and only when it was signed as
    // that version: an older signed build cannot be installed again.
    QString refusal;
    const QString version = offeredVersion(running, &refusal);
    if (version.isEmpty()) {
        qCDebug(lcUpdate) << "Update refused:" << refusal;
        UpdateMessages::showFailure(1, refusal);
        return;
    }

    // names carries the fields used below: the download address, the file's name on the server,
    // the path the download is written to (newFile), and the executable shown after the swap.
    const UpdateNames names = formUpdateNames(UpdateEnvironment::executablePath(), updateName, running, folderUrl);

    // The downloader, the dialog, names, key and version live in this frame, and the lambdas below
    // capture them by reference. The frame stays alive for as long as dialog.exec runs.
    Downloader downloader(nullptr);
    // The downloader's errors are passed on through this object's downloadError signal.
    connect(&downloader, &Downloader::downloadError, this, &SelfUpdate::downloadError);

    QProgressDialog dialog(nullptr);
    dialog.setWindowTitle(QStringLiteral("Downloading"));
    dialog.setLabelText(QStringLiteral("Downloading file :\n")
                        + names.downloadUrl.toDisplayString(QUrl::RemoveUserInfo) + QStringLiteral("..."));
    dialog.setCancelButton(new QPushButton(QStringLiteral("Cancel")));
    dialog.setMinimumDuration(200);
    // With auto reset and auto close off, a bar that reaches its maximum does not end the dialog;
    // only endDialog closes it, which also ends dialog.exec and install.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);

    connect(&downloader, &Downloader::downloadProgress, &dialog,
            [&dialog](qint64 bytesReceived, qint64 bytesTotal) { showDownloadProgress(dialog, bytesReceived, bytesTotal); });

    connect(&downloader, &Downloader::downloadFinished, &dialog,
            [&dialog, &downloader, &names, &key, &version](bool success) {
        auto endDialog = [&dialog] {
            dialog.setValue(dialog.maximum());
            dialog.close();
        };
        // Only the download itself is removed: the downloader has removed what it
        // wrote when it failed, and anything else at the new file's path is not ours.
        auto fail = [&](const QString &reason) {
            dialog.setLabelText(QStringLiteral("Download failed"));
            UpdateMessages::showFailure(1, reason);
            endDialog();
            // The open file's handle is passed along with names, so discardDownload can act on
            // this download itself.
            discardDownload(names, downloader.downloadedFile().handle());
        };
        if (!success) {
            // A failed download shows a failure with an empty reason.
            fail(QString());
            return;
        }
        dialog.setLabelText(QStringLiteral("Download finished"));

        QFile &file = downloader.downloadedFile();
        // checkDownload fetches the signature synchronously while the dialog stays open, so the
        // user can cancel during that fetch; the same open handle then goes to swapExecutable.
        const QString refusal = checkDownload(names, file, version, key);
        if (dialog.wasCanceled()) {
            // Cancelled while the signature was fetched: nothing is installed.
            discardDownload(names, file.handle());
            return;
        }
        if (!refusal.isEmpty()) {
            qCDebug(lcUpdate) << "Update refused:" << refusal;
            fail(refusal);
            return;
        }

        // Installed keeps the new executable and asks for a restart. NotTheDownload and ModeNotSet
        // show the swap's reason as a refusal. SetAsideFailed shows two failure messages, and
        // MoveInFailed shows one.
        const SwapResult swap = swapExecutable(names, file.handle());
        switch (swap.outcome) {
        case SwapResult::Installed:
            UpdateMessages::showPlain(
                QMessageBox::Information, QStringLiteral("Информация"),
                QStringLiteral("Пожалуйста, перезапустите приложение для завершения обновления\n") + names.executable);
            break;
        case SwapResult::NotTheDownload:
        case SwapResult::ModeNotSet:
            qCDebug(lcUpdate) << "Update refused:" << swap.reason;
            dialog.setLabelText(QStringLiteral("Download failed"));
            UpdateMessages::showFailure(1, swap.reason);
            break;
        case SwapResult::SetAsideFailed:
            UpdateMessages::showFailure(2, swap.reason);
            UpdateMessages::showFailure(3);
            break;
        case SwapResult::MoveInFailed:
            UpdateMessages::showFailure(3, swap.reason);
            break;
        }
        endDialog();
        // Every outcome except Installed discards the download after the dialog has closed.
        if (swap.outcome != SwapResult::Installed)
            discardDownload(names, file.handle());
    });

    qCDebug(lcUpdate) << "Start download:" << names.downloadUrl << " to " << names.newFile;
    downloader.downloadFile(names.downloadUrl, names.newFile);
    dialog.exec();
}
