/*
 * Writes the parameters to a CSDF file through CsdfWriter. It has two entry points. exportCsdf is
 * the interactive one: it asks for a name in a save dialog, checks the names, asks before
 * replacing a file, and writes with progress and cancel. exportCsdfFile takes the name and path
 * directly and reports its outcome as a code and a text instead of boxes. Both refuse names that
 * CsdfWriter::unfitName rejects before the target is touched, and both write through writeExport
 * with a callback that runs CsdfWriter::write.
 */
#include "files/fileoperations.h"

#include "data/logparam.h"
#include "files/csdfwriter.h"
#include "files/filefailure.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

void FileOperations::exportCsdf(const QString &suffix, const QVector<LogParam *> &parameters,
                                const QString &sourceName)
{
    // With no parameters there is nothing to write; only a batch run skips the warning.
    if (parameters.isEmpty()) {
        if (!batchMode)
            QMessageBox::warning(nullptr, QStringLiteral("Ошибка экспорта"), QStringLiteral("Данные для экспорта пусты."),
                                 QMessageBox::Ok);
        return;
    }
    // Batch mode cannot show the save dialog, so the interactive export ends here.
    if (batchMode)
        return;
    // The proposed name drops only the last suffix of the source, so "run.log.txt" is offered as
    // "run.log".
    const QString answer = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Сохранение файла"),
                                                        QFileInfo(sourceName).completeBaseName(), suffix);
    if (answer.isEmpty())
        return;
    // A name typed with the suffix, in any letter case, gets no second one; the
    // dialog asked about the typed name, so another existing one is asked about here.
    const QString target =
        answer.endsWith(suffix, Qt::CaseInsensitive) ? answer : answer + suffix;
    // The names are checked once the target is known, so the failure box can name it; nothing is
    // written.
    const QString unfit = CsdfWriter::unfitName(parameters);
    if (!unfit.isEmpty()) {
        reportSaveFailure(QStringLiteral("Ошибка экспорта"), target, unfit);
        return;
    }
    if (!mayReplace(target, {answer}))
        return;

    bool cancelled = false;
    // The callback passes the progress poll to the writer, so a cancel stops it between points and
    // sets cancelled.
    const QString error = writeExport(
        target,
        [&](QSaveFile &file, ProgressPoll *progress) {
            // The current time is what the header's TIME and DATE fields show.
            return exportEnd(CsdfWriter::write(file, parameters, sourceName, QDateTime::currentDateTime(), progress));
        },
        true, &cancelled);
    // An error is reported even when a cancel happened too; a successful write shows nothing
    // further here.
    if (!error.isEmpty())
        reportSaveFailure(QStringLiteral("Ошибка экспорта"), target, error);
    else if (cancelled)
        // The target is left as it was.
        emit newStatus(QStringLiteral("Сохранение отменено: ") + target, 5000);
}

// Returns 0 and an empty text on success, 1 when there is no data, and 2 for a missing path or
// name, an unfit name or a failed write.
QPair<int, QString> FileOperations::exportCsdfFile(const QString &suffix, const QVector<LogParam *> &parameters,
                                                   const QString &name, const QString &path)
{
    if (parameters.isEmpty())
        return qMakePair(1, QStringLiteral("Ошибка экспорта: Данные для экспорта пусты."));
    if (path.isEmpty() || name.isEmpty())
        return qMakePair(2, QStringLiteral("Ошибка переданных значений. Путь: ") + path
                                + QStringLiteral(", Имя файла: ") + name);
    const QString unfit = CsdfWriter::unfitName(parameters);
    // The suffix is appended as given, so "out" with ".csdf" becomes "out.csdf", without the
    // letter-case check of the dialog path.
    if (!unfit.isEmpty())
        return qMakePair(2, FileFailure::saveText(path + suffix, unfit));
    const QString error = writeExport(
        path + suffix,
        [&](QSaveFile &file, ProgressPoll *) {
            // The given name fills the header title, the time defaults to now, and no progress is
            // polled.
            return exportEnd(CsdfWriter::write(file, parameters, name));
        },
        false);
    if (!error.isEmpty())
        return qMakePair(2, error);
    return qMakePair(0, QString());
}
