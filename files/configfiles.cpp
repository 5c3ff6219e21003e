// Config, view and dictionary files : the FileOperations members that
// wrap the widget-free core of files/configfile with the message boxes, settings and
// status. Every writer goes through a QSaveFile, so a failed write leaves the old
// file as it was; a failure shows the open-failure box with the file's error text,
// announces nothing and stores no setting. In batch mode no box is ever shown.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/configfile.h"
#include "platform/texteditor.h"

#include <QFile>
#include <QMessageBox>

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

// The six steps that exportConfig and exportLayout share.
void exportSettingsFile(FileOperations *self, QString path, const QVector<LogParam *> &parameters,
                        QByteArray (*contents)(const QVector<LogParam *> &), int settingKey,
                        const QString &exportedStatus, const QString &autosaveStatus)
{
    if (path.isEmpty())
        return;
    const bool autosave = isAutosave(path);
    if (parameters.isEmpty()) {
        if (!autosave && !self->batchMode)
            QMessageBox::warning(nullptr, QStringLiteral("Ошибка экпортирования"),
                                 QStringLiteral("Отсутствуют данные для экспорта"), QMessageBox::Ok);
        return;
    }
    path = ConfigFile::csvPath(path);
    QString error;
    if (!ConfigFile::writeAtomically(path, contents(parameters), &error)) {
        critical(self, error);
        return;
    }
    if (autosave) {
        emit self->newStatus(autosaveStatus + path, 5000);
    } else {
        storeSetting(settingKey, path);
        emit self->newStatus(exportedStatus + path, 5000);
    }
}

} // namespace

void FileOperations::exportConfig(QString path, const QVector<LogParam *> &parameters)
{
    exportSettingsFile(this, path, parameters, &ConfigFile::configBytes, Settings::LastConfig,
                       QStringLiteral("Настройки экспортированы: "), QStringLiteral("Автосохранение настроек: "));
}

void FileOperations::exportLayout(QString path, const QVector<LogParam *> &parameters)
{
    exportSettingsFile(this, path, parameters, &ConfigFile::layoutBytes, Settings::LastView,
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
        critical(this, QStringLiteral("Config с таким именем не найден"));
        return configEntries;
    }
    bool readFailed = false;
    QString readError;
    const QVector<ConfigEntry *> entries = ConfigFile::readConfig(*file, &readFailed, &readError);
    file->close();
    delete configEntries;
    configEntries = new QVector<ConfigEntry *>(entries);
    // A read error is no end of the file: nothing of it is imported.
    if (readFailed) {
        critical(this, readError);
        return configEntries;
    }
    if (!configEntries->isEmpty()) {
        storeSetting(Settings::LastConfig, path);
        emit newStatus(QStringLiteral("Настройки импортированы: ") + path, 5000);
    }
    return configEntries;
}

QVector<ConfigEntry *> *FileOperations::importLayout(const QString &path)
{
    clearLayout();
    if (path.isEmpty())
        return layoutEntries;
    const std::unique_ptr<QFile> file = openInput(path);
    if (!file->open(QIODevice::ReadOnly)) {
        critical(this, QStringLiteral("Файл с таким именем не найден"));
        return layoutEntries;
    }
    QVector<ConfigEntry *> entries;
    bool readFailed = false;
    QString readError;
    const bool valid = ConfigFile::readLayout(*file, &entries, &readFailed, &readError);
    file->close();
    delete layoutEntries;
    layoutEntries = new QVector<ConfigEntry *>(entries);
    if (!valid) {
        critical(this, readFailed ? readError : QStringLiteral("Неверный формат данных"));
        return layoutEntries;
    }
    if (!layoutEntries->isEmpty()) {
        storeSetting(Settings::LastView, path);
        emit newStatus(QStringLiteral("Настройки вида импортированы: ") + path, 5000);
    }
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
