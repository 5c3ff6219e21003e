#include "files/fileoperations.h"

#include "data/logcategories.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/advopensettingsdlg.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>

#include <memory>

namespace {

// The mergeLecroy code for a merge the user cancelled.
constexpr int mergeCancelled = 252;

// Offers to merge the sibling channel files of a LeCroy channel file. Returns the
// empty text to go on reading `file` (switched to the merged file when merged),
// otherwise the result of the read.
QString offerLecroyMerge(FileOperations &files, QFile &file)
{
    const QFileInfo info(file.fileName());
    const QRegularExpression channelName(QStringLiteral("^C[1-4]([a-zA-Z0-9]+)\\.dat$"));
    const QRegularExpressionMatch match = channelName.match(info.fileName());
    if (!match.hasMatch())
        return QString();
    const QString base = match.captured(1);
    const QRegularExpression sibling(QStringLiteral("^C[1-4]") + QRegularExpression::escape(base)
                                     + QStringLiteral("\\.dat$"));
    const QDir folder(info.path());
    QStringList channels;
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (sibling.match(name).hasMatch())
            channels.append(folder.filePath(name));
    }

    // Without a user (the converter's tasks) the question is answered Cancel: the
    // chosen channel is read alone and no widget is created on a worker thread.
    if (files.batchMode)
        return QString();
    const QMessageBox::StandardButton answer = QMessageBox::question(
        nullptr, QStringLiteral("Успех"),
        QStringLiteral("Найдено всего ") + QString::number(channels.size())
            + QStringLiteral(" файлов с дополнительными каналами.\n Объединить файлы в один?"),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return QString();

    QString merged;
    const int code = files.mergeLecroy(channels, merged);
    if (code == mergeCancelled)
        return QStringLiteral("Отмена");
    if (code != 0) {
        qCDebug(lcFiles) << "Произошла ошибка при объединении файлов. Код ошибки: " << code;
        return QStringLiteral("Произошла ошибка при объединении файлов. Код ошибки: ") + QString::number(code);
    }
    qCDebug(lcFiles) << "fname full data lecroy:" << merged;
    file.close();
    file.setFileName(merged);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcFiles) << "Не удалось открыть файл:" << file.fileName();
        return file.errorString();
    }
    QMessageBox::information(nullptr, QStringLiteral("Успех"),
                             QStringLiteral("Файл ") + merged + QStringLiteral(" успешно создан."), QMessageBox::Ok);
    return QString();
}

} // namespace

QString readTextLogFile(FileOperations &files, QFile &file, const QString &format, const TextLogOptions &options)
{
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (format == QLatin1String("lecroy")) {
        const QString outcome = offerLecroyMerge(files, file);
        if (!outcome.isEmpty()) {
            file.close();
            return outcome;
        }
    }

    std::unique_ptr<QProgressDialog> dialog(
        files.createProgressDialog(QStringLiteral("Чтение файла \"%1\"...").arg(file.fileName())));
    int shown = 0;
    const TextLogReader::Progress progress = [&](int percent) {
        if (files.cancelRequested) {
            files.cancelRequested = false;
            return false;
        }
        if (percent != 0 && percent != shown) {
            shown = percent;
            if (dialog)
                dialog->setValue(percent);
        }
        return true;
    };

    TextLogReader reader(options);
    QVector<LogParam *> *list = nullptr;
    const QString outcome = reader.read(file, list, files.configEntries, progress, files.pointCounter);
    if (outcome == QStringLiteral("Отмена")) {
        files.clearData();
        file.close();
        return outcome;
    }
    if (!outcome.isEmpty())
        return outcome;

    files.clearData();
    files.params = list;
    file.close();
    if (Settings *settings = Settings::instance())
        settings->setValue(Settings::LastFile, file.fileName());
    return QString();
}

QString FileOperations::readText(QFile &file, const QString &format)
{
    pointCounter = 0;
    if (batchMode)
        return readPermanentLog(file, format);
    if (advDialog)
        advDialog->deleteLater();
    advDialog = new AdvOpenSettingsDlg();
    const int answer = advDialog->exec();
    if (answer == QDialog::Accepted && advDialog->getLogType() == 1)
        return readPermanentLog(file, format);
    if (answer == QDialog::Accepted && advDialog->getLogType() == 2)
        return readChangeLog(file, format, advDialog);
    cancelRequested = false;
    clearData();
    file.close();
    return QStringLiteral("Отмена");
}

QString FileOperations::readPermanentLog(QFile &file, const QString &format)
{
    TextLogOptions options;
    // In batch mode the options stay at their defaults: no dialog was asked. The
    // converter runs several such reads at once, so each keeps to one thread.
    if (batchMode)
        options.threads = 1;
    else if (advDialog)
        options.generatedAxis = advDialog->needCoreAxis();
    return readTextLogFile(*this, file, format, options);
}
