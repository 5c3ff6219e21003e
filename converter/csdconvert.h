#ifndef VORANTIX_CSDCONVERT_H
#define VORANTIX_CSDCONVERT_H

#include "converter/runinputs.h"

#include <QFutureWatcher>
#include <QMetaObject>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class OscilloscopeKit;
class QFile;
struct ConversionRecord;
namespace Ui {
class CsdConvert;
}

// The oscillogram batch converter's window. The main window creates it hidden,
// shows it from its menu, and at its own closing stops a run and releases it.
//
// Its methods are spread by concern: csdconvert.cpp (window, panels, dictionary,
// start, stop, progress), csdconvert_sequence.cpp (sequence run),
// csdconvert_merge.cpp (merge run).
class CsdConvert : public QWidget
{
    Q_OBJECT
public:
    explicit CsdConvert(QWidget *parent = nullptr);
    ~CsdConvert() override;

    void loadDictionary(const QString &path);

    // A run is active: set when Start is accepted, cleared on the GUI thread when the
    // run has ended (runFinished follows). Read and written on the GUI thread only.
    bool busy = false;
    // Set by Stop or the main window's close; the runs' tasks read it on pool threads.
    std::atomic<bool> stopRequested{false};
    int operatingMode = 0;
    QStringList dictionaryLines;
    QString dictionaryPath;
    // Makes the file object a dictionary is read through (not yet opened); a plain
    // QFile when empty. Tests hand in files whose reads fail part-way.
    std::function<std::unique_ptr<QFile>(const QString &path)> inputFile;
    QString resultDir;
    QString preName;
    QString postName;
    QVector<OscilloscopeKit *> kits;

signals:
    void updateFileProgress(int processed, int total);
    void updateOscProgress(int currentOscIndex, int totalOscs);
    void errorOccurred(const QString &errorString);
    void operationInterrupted();
    // Emitted on the GUI thread each time a run ends, after busy was cleared.
    void runFinished();

private slots:
    void onErrorOccurred(const QString &errorString);
    void onOperationInterrupted();
    void on_numOscilloscopes_valueChanged(int value);
    void on_selectPathToResult_clicked();
    void on_buttonLoadDictionary_clicked();
    void on_startButton_clicked();
    void on_operatingModeBox_currentIndexChanged(int index);
    void sequence();
    void merge();
    void onUpdateFileProgress(int processed, int total);
    void onUpdateOscProgress(int currentIndex, int total);
    void resetProgressIndicators();
    void on_buttonClearDictionary_clicked();
    void on_preNameLine_textEdited(const QString &text);
    void on_postNameLine_textEdited(const QString &text);
    void nameCalc();
    void on_stopButton_clicked();
    void on_closeButton_clicked();

private:
    struct SequenceRun;

    void addKit();
    RunInputs takeInputs() const;
    // Disables the controls that change a run's inputs while a run is busy.
    void setInputsEditable(bool editable);
    // The common end of every run: busy cleared, controls enabled, runFinished.
    void endRun();
    // The notes gathered over a run (outputs with names of their own, merged channels
    // repeated or cut), in one information box at its end; none, no box.
    void showRunNotes(const QStringList &notes);

    // Sequence run: one panel after another, advanced by the watchers' handlers.
    void startPanel();
    void fileFinished(QFutureWatcher<void> *watcher, int place);
    void panelFinished();
    void finishSequence();

    void mergeFinished();

    Ui::CsdConvert *ui;
    RunInputs runInputs;
    std::unique_ptr<SequenceRun> sequenceRun;
    QFutureWatcher<void> *mergeWatcher = nullptr;
    std::shared_ptr<ConversionRecord> mergeRecord;
    int positionsTotal = 0;
    QVector<QMetaObject::Connection> runConnections;
};

#endif
