#ifndef VORANTIX_TESTS_CANCELONSHOW_H
#define VORANTIX_TESTS_CANCELONSHOW_H

#include <QApplication>
#include <QObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>

// Presses Cancel on the first progress dialog that shows, at the first pass of the
// event loop after it appears (the dialog's own setValue runs that pass). Quicker
// than DialogScript's 20 ms poll, which a fast export may finish within. With a
// label part, only a dialog whose label holds it is cancelled (one file of several).
class CancelOnShow : public QObject
{
public:
    explicit CancelOnShow(const QString &labelPart = QString())
    {
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [this, labelPart] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                if (dialog && dialog->isVisible() && dialog->labelText().contains(labelPart)) {
                    timer.stop();
                    cancelled = true;
                    // cancel() alone resets the dialog without emitting canceled();
                    // the button is what the user presses.
                    if (auto *button = dialog->findChild<QPushButton *>())
                        button->click();
                    return;
                }
            }
        });
        timer.start();
    }

    bool cancelled = false;

private:
    QTimer timer;
};

#endif
