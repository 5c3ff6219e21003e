#include "files/fileoperations.h"
#include "files/interactiveprogress.h"

#include "data/logparam.h"
#include "files/csdfwriter.h"
#include "files/exportsink.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

void FileOperations::exportCsdf(const QString &suffix, const QVector<LogParam *> &parameters,
                                const QString &sourceName)
{
    if (parameters.isEmpty()) {
        if (!batchMode)
            QMessageBox::warning(nullptr, QStringLiteral("Ошибка экспорта"), QStringLiteral("Данные для экспорта пусты."),
                                 QMessageBox::Ok);
        return;
    }
    if (batchMode)
        return;
    const QString answer = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Сохранение файла"),
                                                        QFileInfo(sourceName).completeBaseName(), suffix);
    if (answer.isEmpty())
        return;
    const QString target = answer + suffix;

    const std::unique_ptr<QSaveFile> output = openOutput(target);
    QSaveFile &file = *output;
    if (!file.open(QIODevice::WriteOnly))
        return;
    std::unique_ptr<QProgressDialog> progressDialog(
        createProgressDialog(QStringLiteral("Сохранение файла \"") + target + QStringLiteral("\"...")));
    ProgressPoll progress = interactiveProgress(cancelRequested, progressDialog);
    const CsdfWriter::Result result =
        CsdfWriter::write(file, parameters, sourceName, QDateTime::currentDateTime(), &progress);
    progressDialog.reset();
    // A cancelled export still ends with "#;" and is kept; a failed write is not.
    if (!result.writeFailed)
        file.commit();
}

QPair<int, QString> FileOperations::exportCsdfFile(const QString &suffix, const QVector<LogParam *> &parameters,
                                                   const QString &name, const QString &path)
{
    if (parameters.isEmpty())
        return qMakePair(1, QStringLiteral("Ошибка экспорта: Данные для экспорта пусты."));
    if (path.isEmpty() || name.isEmpty())
        return qMakePair(2, QStringLiteral("Ошибка переданных значений. Путь: ") + path
                                + QStringLiteral(", Имя файла: ") + name);
    const std::unique_ptr<QSaveFile> output = openOutput(path + suffix);
    QSaveFile &file = *output;
    if (!file.open(QIODevice::WriteOnly))
        return qMakePair(2, file.errorString());
    const CsdfWriter::Result result = CsdfWriter::write(file, parameters, name);
    if (result.writeFailed) {
        const QString error = file.errorString();
        file.cancelWriting();
        return qMakePair(2, error);
    }
    if (!file.commit())
        return qMakePair(2, file.errorString());
    return qMakePair(0, QString());
}
