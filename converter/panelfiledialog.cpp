#include "converter/panelfiledialog.h"

#include "files/fileoperations.h"
#include "files/logfiledialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>

namespace {

// The position of the LeCroy entry among the filters.
constexpr int lecroyFilter = 7;

// The filters as the dialog gets them: the LeCroy entry keeps its text and lists
// the scopes' own suffixes behind it, in the parentheses that the dialog hides.
QStringList panelFilters()
{
    QStringList filters = logFileDialogFilters();
    const QString lecroy = logFileFilter.split(QStringLiteral(";;"), Qt::KeepEmptyParts).value(lecroyFilter);
    if (lecroyFilter < filters.size() && !lecroy.isEmpty())
        filters[lecroyFilter] = lecroy + QStringLiteral(" (*.dat *.txt *.csv)");
    return filters;
}

// The names in the dialog's name box, absolute: one name, or several in double
// quotes ("a.dat" "b.dat"), as the dialog reads them.
QStringList typedNames(const QFileDialog &dialog)
{
    const auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text() : QString();
    QStringList names;
    if (text.trimmed().isEmpty())
        return names;
    if (!text.contains(QLatin1Char('"'))) {
        names.append(text);
    } else {
        const QStringList tokens = text.split(QLatin1Char('"'));
        for (int i = 1; i < tokens.size(); i += 2)
            names.append(tokens.at(i));
    }
    const QDir folder = dialog.directory();
    QStringList paths;
    for (const QString &name : qAsConst(names)) {
        if (!name.isEmpty())
            paths.append(QDir::cleanPath(folder.absoluteFilePath(QDir::fromNativeSeparators(name))));
    }
    return paths;
}

QString fileKey(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

PanelFileChoice choosePanelFiles(const QString &caption)
{
    PanelFileChoice choice;
    const QStringList filters = panelFilters();
    QFileDialog dialog(nullptr, caption, QString(), filters.join(QStringLiteral(";;")));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOptions(QFileDialog::HideNameFilterDetails);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QString chosenFilter = dialog.selectedNameFilter();
    choice.filterIndex = filters.indexOf(chosenFilter);
    if (choice.filterIndex < 0)
        choice.filterIndex = logFilterIndex(chosenFilter);
    if (!accepted)
        return choice;

    const QStringList selected = dialog.selectedFiles();
    QStringList typed;
    QSet<QString> typedKeys;
    for (const QString &path : typedNames(dialog)) {
        if (!QFileInfo(path).isFile()) {
            if (!choice.refused.contains(path))
                choice.refused.append(path);
            continue;
        }
        const QString key = fileKey(path);
        if (!typedKeys.contains(key)) {
            typedKeys.insert(key);
            typed.append(path);
        }
    }
    // Names typed: the dialog's selection is a part of them, taken in the order
    // typed. Otherwise (files picked in the list) the selection as it is, with any
    // file typed besides it.
    bool selectionTyped = !typed.isEmpty();
    QSet<QString> selectedKeys;
    for (const QString &path : selected) {
        const QString key = fileKey(path);
        selectedKeys.insert(key);
        if (!typedKeys.contains(key))
            selectionTyped = false;
    }
    if (selectionTyped) {
        choice.files = typed;
    } else {
        choice.files = selected;
        for (const QString &path : qAsConst(typed)) {
            if (!selectedKeys.contains(fileKey(path)))
                choice.files.append(path);
        }
    }
    return choice;
}
