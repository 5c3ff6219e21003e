// Config, view and dictionary files: the FileOperations members that
// wrap the widget-free core of files/configfile with the message boxes, settings and
// status. Every writer goes through a QSaveFile, so a failed write leaves the old
// file as it was; a failure shows the open-failure box naming the file and the
// reason, announces nothing and stores no setting. In batch mode no box is shown.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/configfile.h"
#include "files/exportsink.h"
#include "files/filefailure.h"
#include "platform/texteditor.h"

#include <QFile>
#include <QMessageBox>
#include <QSaveFile>

#include <memory>

namespace {

const char *const openFailureTitle = "Ошибка открытия файла";

bool isAutosave(const QString &path)
{
    return path.contains(QLatin1String("autosave"), Qt::CaseSensitive);
}

void storeSetting(int key, const QString &value)
{
    if (Settings *settings = Settings::instance())
        settings->setValue(key, value);
}

void critical(const FileOperations *self, const QString &text)
{
    if (!self->batchMode)
        QMessageBox::critical(nullptr, QString::fromUtf8(openFailureTitle), text, QMessageBox::Ok);
}

// The path the settings file is written to: a name that ends in ".csv" in any
// letter case is kept as typed, any other suffix is replaced by ".csv".
QString settingsFilePath(const QString &path)
{
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? path : ConfigFile::csvPath(path);
}

QString importFailureText(const QString &what, const QString &path, bool emptyFile, const QString &reason)
{
    return QStringLiteral("Не удалось импортировать %1 из файла %2: %3")
        .arg(what, path, emptyFile ? QStringLiteral("файл пуст") : reason);
}

// A name the config cannot hold (from a log's header: the name editor refuses one).
QString unfitName(const QVector<LogParam *> &parameters)
{
    return ConfigFile::firstUnfitNameText(parameters, ConfigFile::NameFile::Settings);
}

} // namespace

void FileOperations::exportSettingsFile(QString path, const QVector<LogParam *> &parameters,
                                        QByteArray (*contents)(const QVector<LogParam *> &), int settingKey,
                                        const QString &exportedStatus, const QString &autosaveStatus,
                                        QString (*refusal)(const QVector<LogParam *> &))
{
    if (path.isEmpty())
        return;
    const bool autosave = isAutosave(path);
    if (parameters.isEmpty()) {
        if (!autosave && !batchMode)
            QMessageBox::warning(nullptr, QStringLiteral("Ошибка экпортирования"),
                                 QStringLiteral("Отсутствуют данные для экспорта"), QMessageBox::Ok);
        return;
    }
    const QString chosen = path;
    path = settingsFilePath(path);
    // A file that would import as something else is not written: the old one stays.
    QString error = refusal ? refusal(parameters) : QString();
    if (error.isEmpty()) {
        if (!mayReplace(path, {chosen}))
            return;
        const QByteArray bytes = contents(parameters);
        error = writeExport(
            path,
            [&bytes](QSaveFile &file, ProgressPoll *) {
                // The sink writes again after a short write, so that a full disk says why.
                ExportSink sink(file);
                sink.append(bytes);
                return sink.flush() ? ExportEnd::Written : ExportEnd::Failed;
            },
            false);
    }
    if (!error.isEmpty()) {
        // The autosave runs on a timer: its box comes once per failing target, and the
        // next failures of that target are told on the status line.
        if (autosave && path == failedAutosave) {
            emit newStatus(FileFailure::saveText(path, error), 5000);
            return;
        }
        if (autosave)
            failedAutosave = path;
        critical(this, FileFailure::saveText(path, error));
        return;
    }
    if (autosave) {
        failedAutosave.clear();
        emit newStatus(autosaveStatus + path, 5000);
    } else {
        storeSetting(settingKey, path);
        emit newStatus(exportedStatus + path, 5000);
    }
}

void FileOperations::exportConfig(QString path, const QVector<LogParam *> &parameters)
{
    exportSettingsFile(path, parameters, &ConfigFile::configBytes, Settings::LastConfig,
                       QStringLiteral("Настройки экспортированы: "), QStringLiteral("Автосохранение настроек: "),
                       &unfitName);
}

void FileOperations::exportLayout(QString path, const QVector<LogParam *> &parameters)
{
    exportSettingsFile(path, parameters, &ConfigFile::layoutBytes, Settings::LastView,
                       QStringLiteral("Настройки вида экспортированы: "),
                       QStringLiteral("Автосохранение настроек вида: "));
}

QVector<ConfigEntry *> *FileOperations::importConfig(const QString &path)
{
    clearConfig();
    if (path.isEmpty())
        return configEntries;
    const std::unique_ptr<QFile> file = openInput(path);
    if (!file->open(QIODevice::ReadOnly)) {
        critical(this, FileFailure::openText(path, file->errorString()));
        return configEntries;
    }
    const bool emptyFile = file->size() == 0;
    bool readFailed = false;
    QString readError;
    const QVector<ConfigEntry *> entries = ConfigFile::readConfig(*file, &readFailed, &readError);
    file->close();
    delete configEntries;
    configEntries = new QVector<ConfigEntry *>(entries);
    // A read error is no end of the file: nothing of it is imported.
    if (readFailed) {
        critical(this, FileFailure::readText(path, readError));
        return configEntries;
    }
    // A file without a single row (empty, its header alone, or no config at all)
    // would import nothing without a word.
    if (configEntries->isEmpty()) {
        critical(this, importFailureText(QStringLiteral("настройки"), path, emptyFile,
                                         QStringLiteral("в файле нет ни одной строки настроек")));
        return configEntries;
    }
    storeSetting(Settings::LastConfig, path);
    emit newStatus(QStringLiteral("Настройки импортированы: ") + path, 5000);
    return configEntries;
}

QVector<ConfigEntry *> *FileOperations::importLayout(const QString &path)
{
    clearLayout();
    if (path.isEmpty())
        return layoutEntries;
    const std::unique_ptr<QFile> file = openInput(path);
    if (!file->open(QIODevice::ReadOnly)) {
        critical(this, FileFailure::openText(path, file->errorString()));
        return layoutEntries;
    }
    const bool emptyFile = file->size() == 0;
    QVector<ConfigEntry *> entries;
    bool readFailed = false;
    QString readError;
    const bool valid = ConfigFile::readLayout(*file, &entries, &readFailed, &readError);
    file->close();
    delete layoutEntries;
    layoutEntries = new QVector<ConfigEntry *>(entries);
    if (readFailed) {
        critical(this, FileFailure::readText(path, readError));
        return layoutEntries;
    }
    if (!valid || layoutEntries->isEmpty()) {
        critical(this, importFailureText(QStringLiteral("настройки вида"), path, emptyFile,
                                         valid ? QStringLiteral("в файле нет ни одной строки вида")
                                               : QStringLiteral("неверный формат данных")));
        return layoutEntries;
    }
    storeSetting(Settings::LastView, path);
    emit newStatus(QStringLiteral("Настройки вида импортированы: ") + path, 5000);
    return layoutEntries;
}

void FileOperations::clearConfig()
{
    if (!configEntries)
        return;
    qDeleteAll(*configEntries);
    configEntries->clear();
}

void FileOperations::clearLayout()
{
    if (!layoutEntries)
        return;
    qDeleteAll(*layoutEntries);
    layoutEntries->clear();
}

void FileOperations::createDictionary(const QString &path, const QVector<LogParam *> &parameters)
{
    if (path.isEmpty())
        return;
    QString error;
    bool openFailed = false;
    if (!ConfigFile::writeAtomically(path, ConfigFile::dictionaryBytes(parameters), &error, &openFailed)) {
        critical(this, openFailed ? QStringLiteral("Файл не открылся") : error);
        return;
    }
    openInTextEditor(path);
}

void FileOperations::editDictionary(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!path.contains(QLatin1String(".txt"), Qt::CaseSensitive)) {
        critical(this, QStringLiteral("Не правильный формат файла"));
        return;
    }
    openInTextEditor(path);
}
