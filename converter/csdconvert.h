#ifndef VORANTIX_CSDCONVERT_H
#define VORANTIX_CSDCONVERT_H

#include <QWidget>

#include <atomic>

// The oscillogram batch converter's window. The main window creates it hidden,
// shows it from its menu, and at its own closing stops a run and releases it.
class CsdConvert : public QWidget
{
    Q_OBJECT
public:
    explicit CsdConvert(QWidget *parent = nullptr);
    ~CsdConvert() override;

    // Set from a run's start to its end, on the GUI thread.
    bool busy = false;
    // Asks a run to end after its current work; the runs poll it.
    std::atomic<bool> stopRequested{false};

signals:
    // Emitted on the GUI thread each time a run has ended, with busy already cleared.
    void runFinished();
};

#endif
