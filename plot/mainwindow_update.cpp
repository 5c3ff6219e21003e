/*
 * Connects the window's update actions to SelfUpdate, each call building its own SelfUpdate on the
 * stack from appVersion and updateName. Checking and asking both send installRequested to
 * on_actionRunUpdate_triggered, which builds another SelfUpdate for the install and sends its
 * downloadError to the error box.
 */
#include "plot/mainwindow.h"

#include "update/selfupdate.h"
#include "update/updatemessages.h"

// The cast in checkPatchNote turns SelfUpdate's answer straight into checkPatchResult, so these
// values must match; the build fails if they drift apart.
static_assert(int(SelfUpdate::Install) == PatchInstall && int(SelfUpdate::Declined) == PatchDeclined
                  && int(SelfUpdate::NotesFailed) == PatchNotesFailed && int(SelfUpdate::OtherEnd) == PatchOther,
              "the question's answers are the window's results");

// The update road lives in SelfUpdate; the window starts it and answers it: "Да"
// runs the self-update, a failed download shows the window's error box.

void MainWindow::on_actionCheckUpdate_triggered()
{
    CheckUpdate(true);
}

void MainWindow::CheckUpdate(bool flag)
{
    // The object ends with this call, so the connection catches only installRequested emitted
    // while check runs.
    SelfUpdate update(appVersion, updateName);
    connect(&update, &SelfUpdate::installRequested, this, &MainWindow::on_actionRunUpdate_triggered);
    update.check(flag);
}

checkPatchResult MainWindow::checkPatchNote(QString currentVersion, QUrl versionUrl)
{
    SelfUpdate update(appVersion, updateName);
    connect(&update, &SelfUpdate::installRequested, this, &MainWindow::on_actionRunUpdate_triggered);
    // The int answer is cast without mapping, which the static_assert above makes valid.
    return static_cast<checkPatchResult>(update.askToInstall(currentVersion, versionUrl));
}

void MainWindow::on_actionRunUpdate_triggered()
{
    SelfUpdate update(appVersion, updateName);
    connect(&update, &SelfUpdate::downloadError, this, &MainWindow::onDownloadError);
    update.install();
}

void MainWindow::onDownloadError(QString errorString)
{
    UpdateMessages::showPlain(QMessageBox::Critical, QStringLiteral("Ошибка загрузки"),
                              QStringLiteral("Не удалось загрузить файл обновления.\n") + errorString, QString(), this);
}
