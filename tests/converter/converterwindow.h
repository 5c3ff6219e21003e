/*
 * Wraps one CsdConvert and reaches its widgets by object name, so tests steer it through the same
 * spin boxes, line edits and slots a user would touch. The constructor's connection counts every
 * runFinished and records whether the window still reported itself busy at that moment;
 * waitForRuns polls that count.
 */
#ifndef VORANTIX_TESTS_CONVERTERWINDOW_H
#define VORANTIX_TESTS_CONVERTERWINDOW_H

// A converter window driven as a user would: panels filled, folder and name parts
// set, Start and Stop pressed; waits for runFinished.

#include "converter/csdconvert.h"
#include "converter/oscilloscopekit.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QtTest>

class ConverterWindow
{
public:
    ConverterWindow()
    {
        QObject::connect(&window, &CsdConvert::runFinished, [this] {
            ++finishedRuns;
            busyAtFinish = window.busy;
        });
    }

    CsdConvert window;
    int finishedRuns = 0;
    bool busyAtFinish = false;

    template <class T> T *child(const char *name)
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        // A missing name stops the whole test process with qFatal instead of handing back a null
        // pointer.
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    QString label(const char *name) { return child<QLabel>(name)->text(); }

    void setPanels(int n) { child<QSpinBox>("numOscilloscopes")->setValue(n); }
    OscilloscopeKit *kit(int i) { return window.kits.at(i); }
    void setKit(int i, const QStringList &files, int fileType, int channels)
    {
        OscilloscopeKit *k = kit(i);
        // files and fileType are written straight into the panel's fields, while the channel count
        // goes through its spin box.
        k->files = files;
        k->fileType = fileType;
        k->findChild<QSpinBox *>(QStringLiteral("numChannels"))->setValue(channels);
    }
    void setResult(const QString &dir, const QString &pre = QString(), const QString &post = QString())
    {
        window.resultDir = dir;
        QLineEdit *preLine = child<QLineEdit>("preNameLine");
        QLineEdit *postLine = child<QLineEdit>("postNameLine");
        preLine->setText(pre);
        postLine->setText(post);
        // setText does not emit textEdited, so the signal is sent by hand; otherwise the window's
        // preName, postName and name preview would not follow the new text.
        emit preLine->textEdited(pre);
        emit postLine->textEdited(post);
    }
    void setMode(int mode) { child<QComboBox>("operatingModeBox")->setCurrentIndex(mode); }

    // With DirectConnection the slot has run when call returns; a slot name that does not exist
    // fails the QVERIFY here.
    void call(const char *slot) { QVERIFY(QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection)); }
    void start() { call("on_startButton_clicked"); }
    void stop() { call("on_stopButton_clicked"); }

    // Lets events flow until `runs` runs have ended in all (message boxes are
    // answered by a DialogScript meanwhile).
    bool waitForRuns(int runs, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        // Each qWait(5) processes events, so the run and its dialogs move on; false means the
        // timeout passed first, 60000 ms by default.
        while (finishedRuns < runs && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        return finishedRuns >= runs;
    }
};

#endif
