#ifndef VORANTIX_DIALOGSCRIPT_H
#define VORANTIX_DIALOGSCRIPT_H

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;
class QWidget;

// What a file dialog's list shows in its current folder, sorted without regard to
// case. The folder is read on a thread of the file system model: wait for it.
QStringList fileDialogListing(QFileDialog *dialog);
// The entries of a file dialog's list of file types, in order.
QStringList fileDialogTypes(QFileDialog *dialog);

// Answers modal dialogs from a script. Arm it before calling the code that opens
// them: a repeating timer finds the active modal widget (or a visible progress
// dialog) and hands it to the next answer. Every message box seen is recorded.
class DialogScript : public QObject
{
    Q_OBJECT
public:
    // An answer gets the dialog; it returns true when it dealt with it.
    using Answer = std::function<bool(QWidget *)>;

    explicit DialogScript(QObject *parent = nullptr);
    ~DialogScript() override;

    DialogScript &add(const Answer &answer);
    // A message box: press the given button (or its text, when not empty).
    DialogScript &messageBox(QMessageBox::StandardButton button = QMessageBox::Ok);
    DialogScript &messageBoxText(const QString &buttonText);
    // A file dialog: choose this path and accept; an empty path rejects.
    DialogScript &fileDialog(const QString &path);
    // An input dialog: enter this text (or number) and accept.
    DialogScript &input(const QString &text);
    // A progress dialog: press its Cancel.
    DialogScript &cancelProgress();
    // Any dialog: accept or reject it as it stands.
    DialogScript &accept();
    DialogScript &reject();

    int pending() const;
    // "title|text" of every message box answered, in order.
    QStringList seenBoxes() const;

private:
    void poll();

    QTimer timer;
    QList<Answer> answers;
    QStringList boxes;
    bool busy = false;
};

#endif
