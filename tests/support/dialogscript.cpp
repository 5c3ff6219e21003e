/*
 * Answers modal dialogs in tests from a queue of callbacks. Each builder appends an Answer that
 * recognises one kind of dialog with qobject_cast, acts on it and returns true, or returns false
 * to leave it alone. A 20 ms timer, started in the constructor, calls poll(). poll() takes the
 * active modal widget, or failing that a visible progress dialog, and offers it to the head of the
 * queue only. The head is dropped once it returns true, and a declining head stays, so answers are
 * used strictly in order. Message-box answers also record "title|text" in boxes, readable through
 * seenBoxes().
 */
#include "dialogscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>

QStringList fileDialogListing(QFileDialog *dialog)
{
    // Without a child named listView the listing is empty.
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (!view)
        return names;
    const QModelIndex root = view->rootIndex();
    // Only the rows under the view's root index are read, which is the folder the view shows.
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.append(view->model()->index(row, 0, root).data().toString());
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList fileDialogTypes(QFileDialog *dialog)
{
    QStringList entries;
    // Without a child named fileTypeCombo the list is empty.
    if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < types->count(); ++i)
            entries.append(types->itemText(i));
    }
    return entries;
}

DialogScript::DialogScript(QObject *parent) : QObject(parent)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &DialogScript::poll);
    timer.start();
}

DialogScript::~DialogScript()
{
    timer.stop();
}

DialogScript &DialogScript::add(const Answer &answer)
{
    answers.append(answer);
    return *this;
}

DialogScript &DialogScript::messageBox(QMessageBox::StandardButton button)
{
    return add([this, button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        // The box is recorded before any button is pressed, so it is counted even if the press
        // ends the test's wait.
        boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
        QAbstractButton *b = box->button(button);
        if (b)
            b->click();
        else
            box->done(button);
        return true;
    });
}

DialogScript &DialogScript::messageBoxText(const QString &buttonText)
{
    return add([this, buttonText](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == buttonText) {
                b->click();
                return true;
            }
        }
        // When no button has that text, the box is rejected. The answer still counts as used.
        box->reject();
        return true;
    });
}

DialogScript &DialogScript::fileDialog(const QString &path)
{
    return add([path](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            // selectFile is asynchronous for folders; set the line edit as well.
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(path);
            static_cast<QDialog *>(dialog)->accept();
        }
        return true;
    });
}

DialogScript &DialogScript::input(const QString &text)
{
    return add([text](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        if (!dialog)
            return false;
        // The dialog's input mode decides how the text is converted. A text that is no number
        // gives 0.
        if (dialog->inputMode() == QInputDialog::IntInput)
            dialog->setIntValue(text.toInt());
        else if (dialog->inputMode() == QInputDialog::DoubleInput)
            dialog->setDoubleValue(text.toDouble());
        else
            dialog->setTextValue(text);
        dialog->accept();
        return true;
    });
}

DialogScript &DialogScript::cancelProgress()
{
    return add([](QWidget *w) {
        auto *dialog = qobject_cast<QProgressDialog *>(w);
        if (!dialog)
            return false;
        // cancel() resets the dialog without emitting canceled(); the button does both.
        if (auto *button = dialog->findChild<QPushButton *>())
            button->click();
        else
            emit dialog->canceled();
        return true;
    });
}

DialogScript &DialogScript::accept()
{
    return add([](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return false;
        dialog->accept();
        return true;
    });
}

DialogScript &DialogScript::reject()
{
    return add([](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return false;
        dialog->reject();
        return true;
    });
}

// The number of answers not yet used; 0 means every queued answer has dealt with a dialog.
int DialogScript::pending() const
{
    return answers.size();
}

QStringList DialogScript::seenBoxes() const
{
    return boxes;
}

void DialogScript::poll()
{
    // busy stops a timer tick inside a nested event loop, started by a running answer, from
    // offering a second dialog to the same head.
    if (busy || answers.isEmpty())
        return;
    QWidget *target = QApplication::activeModalWidget();
    if (!target) {
        // Window-modal progress dialogs may not become the active modal widget offscreen.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && qobject_cast<QProgressDialog *>(w)) {
                target = w;
                break;
            }
        }
    }
    if (!target)
        return;
    busy = true;
    const Answer answer = answers.first();
    // A false return leaves the answer at the head for a later tick and a later dialog.
    if (answer(target))
        answers.removeFirst();
    busy = false;
}
