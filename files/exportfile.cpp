#include "files/fileoperations.h"
#include "files/interactiveprogress.h"

#include "files/filefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {

QString comparable(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString FileOperations::writeExport(const QString &target, const ExportWrite &write, bool withProgress,
                                    bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const std::unique_ptr<QSaveFile> output = openOutput(target);
    QSaveFile &file = *output;
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    std::unique_ptr<QProgressDialog> progressDialog;
    // Only a press on this file's dialog cancels it: one that reached the flag after
    // an earlier loop had ended does not.
    if (withProgress) {
        cancelRequested = false;
        progressDialog.reset(
            createProgressDialog(QStringLiteral("Сохранение файла \"") + target + QStringLiteral("\"...")));
    }
    ProgressPoll progress = interactiveProgress(cancelRequested, progressDialog);
    const ExportEnd end = write(file, withProgress ? &progress : nullptr);
    progressDialog.reset();
    if (end == ExportEnd::Cancelled) {
        // The rows written before the press are not the file the user asked for:
        // the temporary file goes, and the target stays as it was.
        file.cancelWriting();
        if (cancelled)
            *cancelled = true;
        return QString();
    }
    if (end == ExportEnd::Failed) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

void FileOperations::reportSaveFailure(const QString &title, const QString &target, const QString &error) const
{
    if (!batchMode)
        QMessageBox::critical(nullptr, title, FileFailure::saveText(target, error), QMessageBox::Ok);
}

bool FileOperations::mayReplace(const QString &target, const QStringList &confirmed) const
{
    if (batchMode || !QFileInfo::exists(target))
        return true;
    const QString wanted = comparable(target);
    for (const QString &path : confirmed)
        if (comparable(path) == wanted)
            return true;
    return QMessageBox::question(nullptr, QStringLiteral("Сохранение файла"),
                                 QStringLiteral("Файл %1 уже существует.\nЗаменить его?").arg(target),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
