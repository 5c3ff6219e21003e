#include "files/fileoperations.h"

#include "data/logcategories.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/advopensettingsdlg.h"
#include "files/interactiveprogress.h"
#include "files/lecroymerger.h"
#include "files/textlogopen.h"
#include "files/textlogreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include <memory>

namespace {

// Offers to merge the sibling channel files of a LeCroy channel file. Returns the
// empty text to go on reading `file` (switched to the merged file when merged, and
// `switched` then set), otherwise the result of the read.
QString offerLecroyMerge(FileOperations &files, QFile &file, bool &switched)
{
    switched = false;
    QString channel;
    if (!LecroyMerger::matchChannelFile(QFileInfo(file.fileName()).fileName(), &channel, nullptr))
        return QString();
    const QStringList channels = LecroyMerger::captureChannelFiles(file.fileName());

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
    QString failure;
    const int code = files.mergeLecroy(channels, merged, &failure);
    if (code == LecroyMerger::Cancelled)
        return QStringLiteral("Отмена");
    if (code != LecroyMerger::Written) {
        qCDebug(lcFiles) << "Произошла ошибка при объединении файлов. Код ошибки: " << code;
        QString text = QStringLiteral("Произошла ошибка при объединении файлов. Код ошибки: ") + QString::number(code);
        if (!failure.isEmpty())
            text += QLatin1Char('\n') + failure;
        return text;
    }
    qCDebug(lcFiles) << "fname full data lecroy:" << merged;
    file.close();
    file.setFileName(merged);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcFiles) << "Не удалось открыть файл:" << file.fileName();
        return file.errorString();
    }
    switched = true;
    QMessageBox::information(nullptr, QStringLiteral("Успех"),
                             QStringLiteral("Файл ") + merged + QStringLiteral(" успешно создан."), QMessageBox::Ok);
    return QString();
}

} // namespace

QString textLogMessage(const TextLogReader::Result &result, const QString &path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (result.status) {
    case TextLogReader::Status::Read:
        return QString();
    case TextLogReader::Status::Cancelled:
        return QStringLiteral("Отмена");
    case TextLogReader::Status::ReadFailed:
        return result.deviceError;
    case TextLogReader::Status::OutOfMemory:
        return QStringLiteral("Недостаточно памяти для чтения файла");
    case TextLogReader::Status::TooLargeForMemory:
        return result.refusal;
    case TextLogReader::Status::NoDelimiter:
        qCDebug(lcFiles) << "Delimiter not detected";
        return QStringLiteral("Delimiter not detected");
    case TextLogReader::Status::NoDataLine:
        qCDebug(lcFiles) << "Данные не обнаружены в файле. Код ошибки: " << -1;
        return QStringLiteral("Данные не обнаружены в файле. Код ошибки: ") + QString::number(-1);
    case TextLogReader::Status::OneHeaderCell:
        return QStringLiteral("Формат данных не распознан");
    case TextLogReader::Status::NoParameterColumn:
        return QStringLiteral("Указанный диапазон не найден");
    case TextLogReader::Status::NoColumnLine:
        return LecroyMerger::exportWithoutColumnLineText(path);
    case TextLogReader::Status::NotTdsRow:
        return QStringLiteral("Файл \"%1\" начинается как осциллограмма Tektronix TDS, но строка %2 в нём не по её "
                              "правилам: в строке должны быть пять или шесть ячеек через запятую (шестая пустая), "
                              "время в столбце D и значение в столбце E.")
            .arg(file)
            .arg(result.line);
    case TextLogReader::Status::TimesNotFinite:
        return QStringLiteral("Время в файле \"%1\" нельзя использовать для оси: начало, шаг или конец времени "
                              "не является конечным числом.")
            .arg(file);
    }
    return QString();
}

QString readTextLogFile(FileOperations &files, QFile &file, const QString &format, const TextLogOptions &options)
{
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bool merged = false;
    if (format == QLatin1String("lecroy")) {
        const QString outcome = offerLecroyMerge(files, file, merged);
        if (!outcome.isEmpty()) {
            file.close();
            return outcome;
        }
    }

    std::unique_ptr<QProgressDialog> dialog(
        files.createProgressDialog(QStringLiteral("Чтение файла \"%1\"...").arg(file.fileName())));
    ProgressPoll progress = interactiveProgress(files.cancelRequested, dialog);

    // The LeCroy filter reads with the format word "lecroy"; the Tektronix filter is
    // the other one whose keys are seconds.
    TextLogOptions readOptions = options;
    if (format == QLatin1String("lecroy"))
        readOptions.scopeLayout = TextLogOptions::ScopeLayout::LeCroy;
    else if (options.keysInSeconds)
        readOptions.scopeLayout = TextLogOptions::ScopeLayout::Tek;
    // The merged file's cells are at ';' by its making. The decimal commas copied
    // from the channels, one to a cell and so one more than the ';' of a row, must
    // not decide its delimiter.
    if (merged)
        readOptions.delimiter = ';';
    // Outside batch mode the log goes to the main window, which draws every
    // parameter: its plan counts the graphs.
    readOptions.drawn = !files.batchMode;
    readOptions.loadedLogBytes = files.batchMode ? 0 : files.loadedLogBytes;
    TextLogReader reader(readOptions);
    TextLogReader::Result result = reader.read(file, files.configEntries, &progress, files.pointCounter);
    dialog.reset();
    if (result.status == TextLogReader::Status::Cancelled) {
        files.clearData();
        file.close();
        return textLogMessage(result);
    }
    if (result.status != TextLogReader::Status::Read)
        return textLogMessage(result, file.fileName());

    files.clearData();
    files.params = result.params.release();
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
    const int logType = advDialog->getLogType();
    if (answer == QDialog::Accepted && logType == static_cast<int>(TextLogOptions::LogType::Permanent))
        return readPermanentLog(file, format);
    if (answer == QDialog::Accepted && logType == static_cast<int>(TextLogOptions::LogType::Change))
        return readChangeLog(file, format, advDialog);
    cancelRequested = false;
    clearData();
    file.close();
    return QStringLiteral("Отмена");
}

QString FileOperations::readPermanentLog(QFile &file, const QString &format)
{
    TextLogOptions options;
    options.delimiter = textDelimiter;
    options.keysInSeconds = textKeysInSeconds;
    // In batch mode the options stay at their defaults: no dialog was asked. The
    // converter runs several such reads at once, so each keeps to one thread.
    if (batchMode)
        options.threads = 1;
    else if (advDialog)
        options.generatedAxis = advDialog->needCoreAxis();
    return readTextLogFile(*this, file, format, options);
}
