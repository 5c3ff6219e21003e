#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"
#include "files/advopensettingsdlg.h"
#include "files/opendispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>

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
    // The options dialog of the last text read has no parent; the file layer keeps it
    // and frees it here (older ones went with a deferred delete at the next read).
    delete advDialog;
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

namespace {

// The delimiter that a "CSV - разделитель" filter names; 0 for the others.
char delimiterForIndex(int index)
{
    switch (index) {
    case 3:
        return ';';
    case 4:
        return ',';
    case 5:
        return ' ';
    case 6:
        return '\t';
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<QFile> FileOperations::openInput(const QString &path) const
{
    std::unique_ptr<QFile> file = inputFile ? inputFile(path) : nullptr;
    return file ? std::move(file) : std::make_unique<QFile>(path);
}

std::unique_ptr<QSaveFile> FileOperations::openOutput(const QString &path) const
{
    std::unique_ptr<QSaveFile> file = outputFile ? outputFile(path) : nullptr;
    return file ? std::move(file) : std::make_unique<QSaveFile>(path);
}

QVector<LogParam *> *FileOperations::open(const QString &path, int filterIndex)
{
    // Step 1: the previous list goes, with every parameter nobody took, even if this
    // call then fails.
    clearData();
    QString result;
    const QFileInfo info(path);
    const std::unique_ptr<QFile> input = openInput(path);
    QFile &file = *input;
    const QString suffix = info.suffix();

    // The automatic entry goes on by the suffix; a TDS file or a LeCroy export is read
    // by its oscilloscope's rules under it and under either oscilloscope entry.
    const int index = OpenDispatch::readIndex(filterIndex, suffix, *openInput(path));
    if (filterIndex == OpenDispatch::Automatic && index < 0)
        result = QStringLiteral("Выбранный формат данных не поддерживается.\nПоддерживаемые форматы: %1")
                     .arg(logFileSuffixes.join(QStringLiteral(", ")));

    // LeCroy and Tektronix oscillograms hold their time in seconds.
    textDelimiter = delimiterForIndex(index);
    textKeysInSeconds = index == 7 || index == 8;
    if (filterIndex != 0 || index >= 0) {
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
    textDelimiter = 0;
    textKeysInSeconds = false;

    if (result.isEmpty()) {
        emit newStatus(QStringLiteral("Файл открыт: ") + path, 5000);
        return params;
    }
    // The readers leave no list after a failure or a cancel; make sure of it.
    clearData();
    if (result != QStringLiteral("Отмена") && !batchMode)
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка открытия файла"), result, QMessageBox::Ok);
    return nullptr;
}
