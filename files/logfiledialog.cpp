/*
 * Builds the log-file open dialog from logFileFilter. Each non-empty entry is sent with its own
 * "*.ext" patterns appended in parentheses, so Qt lists exactly the files the entry names. The
 * filter the dialog reports back is then mapped to that entry's position.
 */
#include "files/logfiledialog.h"

#include "files/fileoperations.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

QStringList logFileEntries()
{
    // Empty parts are kept so each position matches the entry's place in logFileFilter.
    return logFileFilter.split(QStringLiteral(";;"), Qt::KeepEmptyParts);
}

// "Авто : *.csv; *.bin; *.dat" -> "Авто : *.csv; *.bin; *.dat (*.csv *.bin *.dat)";
// "Формат логов ЖН48 (*.bin)" -> "Формат логов ЖН48 (*.bin) (*.bin)".
QString dialogForm(const QString &entry)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.\\w+"));
    QStringList patterns;
    QRegularExpressionMatchIterator it = pattern.globalMatch(entry);
    while (it.hasNext())
        patterns.append(it.next().captured(0));
    // A pattern named twice in one entry is listed only once.
    patterns.removeDuplicates();
    return entry + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

constexpr QFileDialog::Options dialogOptions = QFileDialog::HideNameFilterDetails;

} // namespace

QStringList logFileDialogFilters()
{
    QStringList filters;
    for (const QString &entry : logFileEntries()) {
        if (!entry.isEmpty())
            filters.append(dialogForm(entry));
    }
    return filters;
}

int logFilterIndex(const QString &chosenFilter)
{
    const int index = logFileEntries().indexOf(chosenFilter);
    if (index >= 0)
        return index;
    // The fallback covers a dialog that reports the parenthesised form; the index comes from the
    // list without empty entries.
    return logFileDialogFilters().indexOf(chosenFilter);
}

QString getLogFileName(const QString &caption, const QString &start, int &filterIndex)
{
    QString chosen;
    const QString path = QFileDialog::getOpenFileName(nullptr, caption, start,
                                                      logFileDialogFilters().join(QStringLiteral(";;")), &chosen,
                                                      dialogOptions);
    // This is set even when the dialog is cancelled.
    filterIndex = logFilterIndex(chosen);
    return path;
}
