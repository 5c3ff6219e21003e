#include "plot/mainwindow.h"

// The update check and the self-update are completed with the update rules. Until
// then no request is made, as with an empty "UPDATE_SERVER" setting.

void MainWindow::on_actionCheckUpdate_triggered()
{
    CheckUpdate(true);
}

void MainWindow::CheckUpdate(bool flag)
{
    Q_UNUSED(flag);
}

checkPatchResult MainWindow::checkPatchNote(QString currentVersion, QUrl versionUrl)
{
    Q_UNUSED(currentVersion);
    Q_UNUSED(versionUrl);
    return PatchOther;
}

void MainWindow::on_actionRunUpdate_triggered() {}

void MainWindow::onDownloadError(QString errorString)
{
    Q_UNUSED(errorString);
}
