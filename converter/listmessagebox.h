#ifndef VORANTIX_LISTMESSAGEBOX_H
#define VORANTIX_LISTMESSAGEBOX_H

#include <QMessageBox>
#include <QString>

// Shows a message that may hold a long list (a run's notes, a panel's failures, a
// stop report, the names refused by a panel's file dialog) in a modal message box
// without parent, with an OK button.
//
// A message box grows with its text and has no scroll bar, so a long list makes it
// taller than the screen, its OK out of reach. A text that would not fit the
// available area of the box's screen is shown in a scrolling area instead, in a box
// that fits; a text that fits is shown as the plain message box shows it.
void showListMessage(QMessageBox::Icon icon, const QString &title, const QString &text);

#endif
