#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include <atomic>

const QStringList logFileSuffixes = {QStringLiteral("bin"), QStringLiteral("csv"), QStringLiteral("dat")};

const QString logFileFilter = QStringLiteral(
    "Авто : *.csv; *.bin; *.dat;;"
    "Формат логов ЖН48 (*.bin);;"
    "CSV Авто определение разделителя (*.csv);;"
    "CSV - разделитель ';' (*.csv);;"
    "CSV - разделитель ',' (*.csv);;"
    "CSV - разделитель ' ' (*.csv);;"
    "CSV - разделитель 'Tab' (*.csv);;"
    "Формат осциллограм Lecroy (*.dat);;"
    "Формат осциллограм Tek (*.csv);;");

namespace {
std::atomic<int> progressDelayMs{2000};
}

int FileOperations::progressDelay()
{
    return progressDelayMs.load();
}

void FileOperations::setProgressDelay(int milliseconds)
{
    progressDelayMs.store(milliseconds);
}

FileOperations::FileOperations(QObject *parent) : QObject(parent) {}

FileOperations::~FileOperations()
{
    clearData();
    clearConfig();
    clearLayout();
    delete configEntries;
    delete layoutEntries;
}

void FileOperations::clearData()
{
    if (!params)
        return;
    qDeleteAll(*params);
    delete params;
    params = nullptr;
}

void FileOperations::setCancelFlag()
{
    cancelRequested = true;
}

QProgressDialog *FileOperations::createProgressDialog(const QString &label)
{
    if (batchMode)
        return nullptr;
    auto *dialog = new QProgressDialog(label, QStringLiteral("Отмена"), 0, 100);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(progressDelay());
    connect(dialog, &QProgressDialog::canceled, this, [this] { setCancelFlag(); });
    return dialog;
}

QVector<LogParam *> *FileOperations::open(const QString &path, int filterIndex)
{
    clearData();
    QString result;
    const QFileInfo info(path);
    QFile file(path);
    const QString suffix = info.suffix();

    int index = filterIndex;
    if (index == 0) {
        if (!logFileSuffixes.contains(suffix, Qt::CaseSensitive)) {
            result = QStringLiteral("Выбранный формат данных не поддерживается.\nПоддерживаемые форматы: %1")
                         .arg(logFileSuffixes.join(QStringLiteral(", ")));
            index = -1;
        } else if (suffix == QLatin1String("bin")) {
            index = 1;
        } else if (suffix == QLatin1String("csv")) {
            index = 2;
        } else {
            index = 7;
        }
    }

    if (filterIndex != 0 || index != -1) {
        switch (index) {
        case 1:
            result = readBin(file);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
            result = readText(file, QStringLiteral("auto"));
            break;
        case 7:
            result = readText(file, QStringLiteral("lecroy"));
            break;
        default:
            result = QStringLiteral("Неизвестный формат");
            break;
        }
    }

    if (result.isEmpty()) {
        emit newStatus(QStringLiteral("Файл открыт: ") + path, 5000);
    } else {
        clearData();
        if (result != QLatin1String("Отмена") && !batchMode)
            QMessageBox::critical(nullptr, QStringLiteral("Ошибка открытия файла"), result, QMessageBox::Ok);
    }
    return result.isEmpty() ? params : nullptr;
}
