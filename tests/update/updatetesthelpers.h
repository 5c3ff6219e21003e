#ifndef VORANTIX_TESTS_UPDATETESTHELPERS_H
#define VORANTIX_TESTS_UPDATETESTHELPERS_H

// Shared by the update tests: message boxes answered and recorded, and a bound on
// every modal wait, so that a missing answer fails the test instead of hanging it.

#include "dialogscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

struct SeenBox {
    QString title;
    QString text;
    QString informative;
    QString detailed;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QString defaultButton;
};

// Answers message boxes (never the progress dialog under them) with the button of
// this text, or the first button when the box has none of that text.
inline DialogScript::Answer answerBox(QList<SeenBox> *seen, const QString &buttonText = QString())
{
    return [seen, buttonText](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        SeenBox record;
        record.title = box->windowTitle();
        record.text = box->text();
        record.informative = box->informativeText();
        record.detailed = box->detailedText();
        record.format = box->textFormat();
        for (QAbstractButton *b : box->buttons())
            record.buttons.append(b->text());
        if (box->defaultButton())
            record.defaultButton = box->defaultButton()->text();
        seen->append(record);
        if (buttonText == QLatin1String("<reject>")) {
            box->reject();
            return true;
        }
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == buttonText) {
                b->click();
                return true;
            }
        }
        const QList<QAbstractButton *> buttons = box->buttons();
        if (!buttons.isEmpty())
            buttons.first()->click();
        else
            box->reject();
        return true;
    };
}

inline QStringList titlesAndTexts(const QList<SeenBox> &seen)
{
    QStringList list;
    for (const SeenBox &box : seen)
        list.append(box.title + QLatin1Char('|') + box.text);
    return list;
}

// Ends every modal wait after the given time: message boxes are rejected and the
// progress dialog cancelled; `fired` tells the test it happened.
class ModalBound
{
public:
    explicit ModalBound(int milliseconds = 20000)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            repeat.start(50);
        });
        QObject::connect(&repeat, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    box->reject();
                else if (auto *progress = qobject_cast<QProgressDialog *>(w))
                    progress->cancel();
            }
        });
        timer.start(milliseconds);
    }
    bool fired = false;

private:
    QTimer timer;
    QTimer repeat;
};

#endif
