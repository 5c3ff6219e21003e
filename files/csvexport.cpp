#include "files/fileoperations.h"

#include "data/logparam.h"
#include "data/settings.h"
#include "files/configfile.h"
#include "files/csvwriter.h"
#include "files/savefiledialog.h"
#include "platform/codepage.h"
#include "platform/decimalseparator.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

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

// The suffix the proposed names end in: a chosen name that ends in ".csv" in any
// letter case keeps it as typed.
QString csvSuffix(const QString &path)
{
    const QString suffix = path.right(4);
    return suffix.compare(QLatin1String(".csv"), Qt::CaseInsensitive) == 0 ? suffix : QStringLiteral(".csv");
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
    // The header holds the names between ';': a name holding one, or a line end,
    // would read back as other parameters with shifted columns. Neither file is
    // written, and nothing else is asked.
    const QString unfit = ConfigFile::firstUnfitNameText(parameters, ConfigFile::NameFile::Data);
    if (!unfit.isEmpty()) {
        reportSaveFailure(QStringLiteral("Ошибка экспорта"), path, unfit);
        return;
    }

    SaveFileDialog dialog(baseName(path), nullptr, csvSuffix(path));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString rawPath = dialog.basePath();
    const QString calcPath = dialog.calcPath();
    // The name the save dialog confirmed and the files picked in this dialog are
    // meant to be replaced; any other existing file is asked about first, and a No
    // writes neither file.
    const QStringList confirmed = dialog.pickedPaths() << path;
    for (const QString &target : {rawPath, calcPath})
        if (!target.isEmpty() && !mayReplace(target, confirmed))
            return;
    const QByteArray separator = CodePage::encode(regionalDecimalSeparator());

    auto writeFile = [&](const QString &target, bool formulas) {
        bool cancelled = false;
        const QString error = writeExport(
            target,
            [&](QSaveFile &file, ProgressPoll *progress) {
                return exportEnd(CsvWriter::write(file, parameters, separator, formulas, progress));
            },
            true, &cancelled);
        if (!error.isEmpty()) {
            reportSaveFailure(QStringLiteral("Ошибка экспорта"), target, error);
            return;
        }
        if (cancelled) {
            // The target is left as it was; the file is neither stored nor announced.
            emit newStatus(QStringLiteral("Сохранение отменено: ") + target, 5000);
            return;
        }
        Settings::instance()->setValue(Settings::LastFile, target);
        emit newStatus(QStringLiteral("Файл сохранен: ") + target, 5000);
    };

    if (!rawPath.isEmpty())
        writeFile(rawPath, false);
    cancelRequested = false;
    if (!calcPath.isEmpty())
        writeFile(calcPath, true);
}
