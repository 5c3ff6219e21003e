#ifndef VORANTIX_LOGFILEDIALOG_H
#define VORANTIX_LOGFILEDIALOG_H

#include <QString>
#include <QStringList>

// The file dialog for log files, as the Open action and the oscilloscope panels
// show it: the nine entries of logFileFilter, with their own texts, each listing
// exactly the files it names.
//
// Qt's dialog takes a filter's patterns from its last parentheses and splits a
// filter without them at blanks, so "Авто : *.csv; *.bin; *.dat" alone would list
// "*.dat" files only. Every entry therefore goes to the dialog with its patterns
// in parentheses behind its text, and the dialog hides those parentheses
// (QFileDialog::HideNameFilterDetails): it shows the entry's own text and reports
// it as the chosen filter.

// The nine filters as the dialog gets them (no empty tenth entry).
QStringList logFileDialogFilters();

// The position of the chosen filter among the entries of logFileFilter split at
// ";;" (empty parts kept, so an empty text gives 9); a filter in the dialog's own
// form counts as its entry. -1 when it is neither.
int logFilterIndex(const QString &chosenFilter);

// A modal open dialog without parent for one log file. Returns the chosen path
// (empty when cancelled) and the index of the chosen filter in `filterIndex`.
QString getLogFileName(const QString &caption, const QString &start, int &filterIndex);

#endif
