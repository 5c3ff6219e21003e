#include "plot/mainwindow.h"

#include "data/logcategories.h"
#include "update/downloader.h"
#include "update/executableswap.h"
#include "update/patchnotes.h"
#include "update/signature.h"
#include "update/syncfetch.h"
#include "update/updateenvironment.h"
#include "update/versioncheck.h"

#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {

const QString warningTitle = QStringLiteral("Предупреждение");

// The running version: the version resource without its line end.
QString runningVersion()
{
    return appVersion.trimmed();
}

// Texts that carry what a server sent are shown as plain text, never as markup.
void showPlainBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                  const QString &informative = QString(), QWidget *parent = nullptr)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    box.exec();
}

void showUpdateFailure(int code, const QString &reason = QString())
{
    showPlainBox(QMessageBox::Warning, warningTitle,
                 QStringLiteral("Ошибка обновления:\n") + QStringLiteral("Код ошибки: %1").arg(code), reason);
}

void showNotesMissing(const QString &serverVersion)
{
    showPlainBox(QMessageBox::Warning, warningTitle,
                 QStringLiteral("Обнаружена новая версия на сайте: ") + serverVersion
                     + QStringLiteral("\nОписание изменений в новой версии получить не удалось."));
}

// The publisher's detached signature lies beside the executable on the server.
// Empty when the file verifies, else why it does not.
QString checkSignature(const UpdateNames &names, const QByteArray &key)
{
    const QUrl signatureUrl(names.downloadUrl.toString() + QStringLiteral(".sig"));
    const FetchResult fetched = fetchSynchronously(signatureUrl, FetchRedirects::None);
    if (fetched.outcome == FetchResult::TimedOut)
        return QStringLiteral("Подпись обновления не получена: сервер не ответил вовремя.");
    if (fetched.outcome == FetchResult::Failed)
        return QStringLiteral("Подпись обновления не получена: ") + fetched.errorText;
    if (fetched.httpStatus != 200 || fetched.body.size() != UpdateSignature::signatureBytes)
        return QStringLiteral("Подпись обновления не получена.");
    if (!UpdateSignature::verifyFile(names.newFile, fetched.body, key))
        return QStringLiteral("Загруженный файл не подписан издателем программы; он удалён.");
    return QString();
}

} // namespace

void MainWindow::on_actionCheckUpdate_triggered()
{
    CheckUpdate(true);
}

void MainWindow::CheckUpdate(bool flag)
{
    const QUrl versionUrl = UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::versionPath));
    if (!versionUrl.isValid()) {
        // Without a usable server address no request is made, so the start never waits.
        qCDebug(lcUpdate) << "Сервер обновлений не задан:" << UpdateEnvironment::serverBaseForLog();
        return;
    }
    const VersionCheck check = checkVersion(runningVersion(), versionUrl);
    switch (check.status) {
    case 1:
        qCDebug(lcUpdate) << "Версия на сервере:" << check.serverVersion << "- Новая версия найдена";
        checkPatchNote(check.serverVersion,
                       UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::notesPath)));
        break;
    case 2:
        qCDebug(lcUpdate) << "Версия на сервере:" << check.serverVersion << "- У вас последняя версия";
        if (flag)
            showPlainBox(QMessageBox::Warning, QStringLiteral("Уведомление"),
                         QStringLiteral("У вас последняя версия:\n") + check.serverVersion);
        break;
    case 3:
        qCDebug(lcUpdate) << "Версия на сервере:" << check.serverVersion << "- Версия на сервере устаревшая";
        if (flag)
            showPlainBox(QMessageBox::Warning, warningTitle,
                         QStringLiteral("Версия на сервере устаревшая:\n") + check.serverVersion);
        break;
    default:
        qCDebug(lcUpdate) << "Не удалось получить версию с сервера";
        break;
    }
}

checkPatchResult MainWindow::checkPatchNote(QString currentVersion, QUrl versionUrl)
{
    const FetchResult fetched = fetchSynchronously(versionUrl);
    if (fetchFailed(fetched)) {
        // A time-out is only logged; a failed fetch also tells the user.
        if (fetched.outcome == FetchResult::Failed)
            showNotesMissing(currentVersion);
        return PatchNotesFailed;
    }

    const QString notes = collectPatchNotes(decodeUpToNul(fetched.body), runningVersion());
    if (notes.isEmpty()) {
        qCDebug(lcUpdate) << "В файле отсутствует список изменений";
        showNotesMissing(currentVersion);
        return PatchInstall;
    }

    QMessageBox box;
    box.setWindowTitle(warningTitle);
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<b>Обнаружена новая версия на сайте: %1</b>").arg(currentVersion.toHtmlEscaped()));
    box.setInformativeText(QStringLiteral("Желаете установить обновления сейчас?"));
    box.setDetailedText(notes);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard);
    QAbstractButton *yes = box.button(QMessageBox::Save);
    QAbstractButton *no = box.button(QMessageBox::Discard);
    yes->setText(QStringLiteral("Да"));
    no->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::Save);
    box.exec();
    if (box.clickedButton() == yes) {
        on_actionRunUpdate_triggered();
        return PatchInstall;
    }
    return box.clickedButton() == no ? PatchDeclined : PatchOther;
}

void MainWindow::on_actionRunUpdate_triggered()
{
    if (UpdateEnvironment::isHostedProcess()) {
        qCDebug(lcUpdate) << "Update refused: this window runs inside a host program";
        showUpdateFailure(1, QStringLiteral("Окно открыто внутри другой программы: её исполняемый файл "
                                            "не заменяется."));
        return;
    }
    const QByteArray key = UpdateEnvironment::publicKey();
    if (key.size() != UpdateSignature::publicKeyBytes) {
        qCDebug(lcUpdate) << "Update refused: no publisher key was built in";
        showUpdateFailure(1, QStringLiteral("В программу не встроен ключ издателя: подлинность обновления "
                                            "проверить нельзя, поэтому оно не устанавливается."));
        return;
    }
    const QUrl folderUrl =
        UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::executableFolderPath));
    if (!folderUrl.isValid()) {
        qCDebug(lcUpdate) << "Update refused: no update server:" << UpdateEnvironment::serverBaseForLog();
        showUpdateFailure(1, QStringLiteral("Адрес сервера обновлений (настройка \"UPDATE_SERVER\") не задан."));
        return;
    }

    const QString version = runningVersion();
    const UpdateNames names =
        formUpdateNames(UpdateEnvironment::executablePath(), updateName, version, folderUrl);

    Downloader downloader(nullptr);
    connect(&downloader, &Downloader::downloadError, this, &MainWindow::onDownloadError);

    QProgressDialog dialog(nullptr);
    dialog.setWindowTitle(QStringLiteral("Downloading"));
    dialog.setLabelText(QStringLiteral("Downloading file :\n")
                        + names.downloadUrl.toDisplayString(QUrl::RemoveUserInfo) + QStringLiteral("..."));
    dialog.setCancelButton(new QPushButton(QStringLiteral("Cancel")));
    dialog.setMinimumDuration(200);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);

    connect(&downloader, &Downloader::downloadProgress, &dialog, [&dialog](qint64 bytesReceived, qint64 bytesTotal) {
        dialog.setMaximum(static_cast<int>(bytesTotal));
        dialog.setValue(static_cast<int>(bytesReceived));
    });

    connect(&downloader, &Downloader::downloadFinished, &dialog, [&dialog, &names, &key](bool success) {
        auto endDialog = [&dialog] {
            dialog.setValue(dialog.maximum());
            dialog.close();
        };
        auto fail = [&](const QString &reason) {
            dialog.setLabelText(QStringLiteral("Download failed"));
            showUpdateFailure(1, reason);
            endDialog();
            QFile::remove(names.newFile);
        };
        if (!success) {
            fail(QString());
            return;
        }
        dialog.setLabelText(QStringLiteral("Download finished"));

        const QString refusal = checkSignature(names, key);
        if (dialog.wasCanceled()) {
            // Cancelled while the signature was fetched: nothing is installed.
            QFile::remove(names.newFile);
            return;
        }
        if (!refusal.isEmpty()) {
            qCDebug(lcUpdate) << "Update refused:" << refusal;
            fail(refusal);
            return;
        }

        const SwapResult swap = swapExecutable(names);
        switch (swap.outcome) {
        case SwapResult::Installed:
            showPlainBox(QMessageBox::Information, QStringLiteral("Информация"),
                         QStringLiteral("Пожалуйста, перезапустите приложение для завершения обновления\n")
                             + names.executable);
            break;
        case SwapResult::SetAsideFailed:
            showUpdateFailure(2);
            showUpdateFailure(3);
            break;
        case SwapResult::MoveInFailed:
            showUpdateFailure(3, swap.restored ? QString()
                                               : QStringLiteral("Предыдущая версия программы осталась в файле ")
                                                     + swap.setAsidePath);
            break;
        }
        endDialog();
        if (swap.outcome != SwapResult::Installed)
            QFile::remove(names.newFile);
    });

    qCDebug(lcUpdate) << "Start download:" << names.downloadUrl << " to " << names.newFile;
    downloader.downloadFile(names.downloadUrl, names.newFile);
    dialog.exec();
}

void MainWindow::onDownloadError(QString errorString)
{
    showPlainBox(QMessageBox::Critical, QStringLiteral("Download Error"),
                 QStringLiteral("Failed to download file: ") + errorString, QString(), this);
}
