/*
 * Builds multi-size icons from the resource tree and hands them to the main window's form objects
 * by object name. setFormIcons looks each listed name up first as an action, then as a button,
 * then as a menu, and gives the first match the programIcon of its icon name. A name that matches
 * none of these is skipped.
 */
#include "plot/programicons.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Each rendition is added with its own size, so QIcon can choose the one nearest to the size asked
// for.
const int renditionSizes[] = {16, 20, 24, 32};

struct FormIcon
{
    // Both strings are Latin-1 literals and are converted with fromLatin1 at each use.
    const char *object;
    const char *icon;
};

// The icon of each form object that has one.
const FormIcon formIcons[] = {
    {"actionOpen", "open"},
    {"actionSave", "save"},
    {"actionSet_dictionary", "hand"},
    {"actionImport_config", "download"},
    {"actionExport_config", "upload"},
    {"actionCreate_dictionary", "create"},
    {"actionEdit_dictionary", "edit"},
    {"actionChange_interval_autosave", "hourglass"},
    {"actionAbout", "info"},
    {"actionCheckUpdate", "undo"},
    {"actionRunUpdate", "download"},
    {"actionImport_layout", "download"},
    {"actionExport_layout", "upload"},
    {"actionReset_layout", "undo"},
    {"actionRedraw_layout", "sort"},
    {"actionCheckHistory", "history"},
    {"AllOn_pushButton", "show"},
    {"AllOff_pushButton", "hide"},
    {"Refresh_pushButton", "active"},
    {"btnShowAll", "undo"},
    {"btnResetScan", "undo"},
    {"menuExportFile", "exportAs"},
};

} // namespace

QIcon programIcon(const QString &name)
{
    QIcon icon;
    // The name "open" adds :/icons/icons/16/open.png through :/icons/icons/32/open.png.
    for (int size : renditionSizes)
        icon.addFile(QStringLiteral(":/icons/icons/%1/%2.png").arg(size).arg(name), QSize(size, size));
    return icon;
}

void setFormIcons(QWidget *window)
{
    for (const FormIcon &entry : formIcons) {
        const QString name = QString::fromLatin1(entry.object);
        const QIcon icon = programIcon(QString::fromLatin1(entry.icon));
        // findChild searches recursively; if a name repeats within one type, only one object gets
        // the icon.
        if (auto *action = window->findChild<QAction *>(name))
            action->setIcon(icon);
        else if (auto *button = window->findChild<QAbstractButton *>(name))
            button->setIcon(icon);
        else if (auto *menu = window->findChild<QMenu *>(name))
            menu->setIcon(icon);
    }
}
