#include "files/fileoperations.h"
#include "files/interactiveprogress.h"

#include "data/logparam.h"
#include "data/settings.h"
#include "files/csvwriter.h"
#include "files/exportsink.h"
#include "files/savefiledialog.h"
#include "platform/codepage.h"
#include "platform/decimalseparator.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {

// The path without the suffix of its file name (from the last "." of the name on).
QString baseName(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path;
    return path.left(path.size() - (fileName.size() - dot));
}

} // namespace

void FileOperations::save(const QString &path, const QVector<LogParam *> &parameters)
{
    if (path.isEmpty() || batchMode)
        return;
    if (parameters.isEmpty()) {
        // Nothing to save: the rows and keys come from the first parameter.
        QMessageBox::warning(nullptr, QStringLiteral("Ошибка экпортирования"),
                             QStringLiteral("Отсутствуют данные для экспорта"), QMessageBox::Ok);
        return;
    }

    SaveFileDialog dialog(baseName(path));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString rawPath = dialog.basePath();
    const QString calcPath = dialog.calcPath();
    const QByteArray separator = CodePage::encode(regionalDecimalSeparator());

    auto writeFile = [&](const QString &target, bool formulas) {
        // Through a save file: a failed write leaves the old file as it was.
        const std::unique_ptr<QSaveFile> output = openOutput(target);
        QSaveFile &file = *output;
        if (!file.open(QIODevice::WriteOnly))
            return;
        std::unique_ptr<QProgressDialog> progressDialog(
            createProgressDialog(QStringLiteral("Сохранение файла \"") + target + QStringLiteral("\"...")));
        ProgressPoll progress = interactiveProgress(cancelRequested, progressDialog);
        const CsvWriter::Result result = CsvWriter::write(file, parameters, separator, formulas, &progress);
        progressDialog.reset();
        if (result.writeFailed || !file.commit())
            return;
        Settings::instance()->setValue(Settings::LastFile, target);
        emit newStatus(QStringLiteral("Файл сохранен: ") + target, 5000);
    };

    if (!rawPath.isEmpty())
        writeFile(rawPath, false);
    cancelRequested = false;
    if (!calcPath.isEmpty())
        writeFile(calcPath, true);
}
