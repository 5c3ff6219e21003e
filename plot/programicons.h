#ifndef VORANTIX_PROGRAMICONS_H
#define VORANTIX_PROGRAMICONS_H

#include <QIcon>
#include <QString>

class QWidget;

// One of the program's square icons ("open", "save", ...) from its small
// renditions ":/icons/icons/<size>/<name>.png", each added with its size. The
// 800 x 800 image of the same name is not decoded: QIcon reads and decodes every
// file it is given at once, and scaling it to menu size is what made the window
// slow to appear.
QIcon programIcon(const QString &name);

// Gives the main window's form objects (actions, buttons, the export menu) their
// icons, by object name.
void setFormIcons(QWidget *window);

#endif
