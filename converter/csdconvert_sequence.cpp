#include "converter/csdconvert.h"
#include "converter/csdconvert_sequencerun.h"
#include "ui_csdconvert.h"

#include "converter/listmessagebox.h"
#include "converter/outputnames.h"
#include "converter/poolstart.h"
#include "converter/processfile.h"

#include <QMessageBox>

// The sequence run does not wait in a loop of its own: sequence() queues the first
// panel's files and returns; each watcher's finished handler counts a file, and the
// last one of a panel reports it and queues the next panel. So whoever waits for the
// run to end (the main window's close) only has to let events flow.

void CsdConvert::sequence()
{
    runConnections.append(connect(this, &CsdConvert::updateFileProgress, this, &CsdConvert::onUpdateFileProgress));
    runConnections.append(connect(this, &CsdConvert::updateOscProgress, this, &CsdConvert::onUpdateOscProgress));
    ui->ConvertProgressBar->setEnabled(true);
    ui->ConvertProgressLabel->setEnabled(true);
    ui->OscProgressBar->setEnabled(true);
    ui->OscProgressLabel->setEnabled(true);

    sequenceRun = std::make_unique<SequenceRun>();
    sequenceRun->panelCount = runInputs.kits.size();
    for (const KitInputs &kit : qAsConst(runInputs.kits))
        sequenceRun->totalFiles += kit.files.size();
    startPanel();
}

void CsdConvert::startPanel()
{
    SequenceRun &run = *sequenceRun;
    const KitInputs &kit = runInputs.kits[run.panel];
    run.panelFiles = kit.files.size();
    run.finished = 0;
    run.panelWritten = 0;
    emit updateOscProgress(run.panel + 1, run.panelCount);
    ui->ConvertProgressBar->setMaximum(run.panelFiles);
    ui->ConvertProgressBar->setValue(0);
    ui->ConvertProgressLabel->setText(QStringLiteral("Обработано файлов: 0 из ") + QString::number(run.panelFiles));

    // All files of the panel are queued at once; the pool runs as many as it has threads.
    QList<QFuture<void>> futures;
    for (int i = 0; i < kit.files.size(); ++i) {
        const QString path = kit.files[i];
        const QString name = kit.outputNames.value(i);
        QStringList notes;
        const QString renamed = renamedOutputNote(path, name, runInputs.preName, runInputs.postName);
        if (!renamed.isEmpty())
            notes.append(renamed);
        futures.append(startOnPool([path, name, place = run.filesBefore + i, notes, kit, inputs = runInputs,
                                    record = run.record] {
            const QString failure =
                processFile(path, name, kit.fileType, kit, inputs.resultDir, inputs.preName, inputs.postName);
            if (failure.isEmpty())
                record->wrote(place, notes);
            else
                record->fail(failure);
        }));
    }
    for (int i = 0; i < futures.size(); ++i) {
        auto *watcher = new QFutureWatcher<void>();
        run.watchers.append(watcher);
        const int place = run.filesBefore + i;
        connect(watcher, &QFutureWatcher<void>::finished, this,
                [this, watcher, place] { fileFinished(watcher, place); });
        watcher->setFuture(futures[i]);
    }
    if (run.panelFiles == 0)
        panelFinished();
}

void CsdConvert::fileFinished(QFutureWatcher<void> *watcher, int place)
{
    SequenceRun &run = *sequenceRun;
    run.watchers.removeOne(watcher);
    watcher->deleteLater();
    ++run.finished;
    // The count shown is of the outputs written; a file that failed is not one.
    if (run.record->wasWritten(place))
        ++run.panelWritten;
    emit updateFileProgress(run.panelWritten, run.panelFiles);
    if (run.finished == run.panelFiles)
        panelFinished();
}

void CsdConvert::panelFinished()
{
    SequenceRun &run = *sequenceRun;
    // Only this panel's tasks have written to the list, and all of them are done.
    const QStringList errors = run.record->takeFailures();
    if (stopRequested.exchange(false)) {
        // The files counted are the outputs on the disk, the current panel's included.
        QString text = QStringLiteral("Обработка была прервана.\nОбработано осциллографов: %1 из %2.\nОбработано "
                                      "файлов: %3 из %4.")
                           .arg(run.panel)
                           .arg(run.panelCount)
                           .arg(run.record->writtenCount())
                           .arg(run.totalFiles);
        if (!errors.isEmpty())
            text += QStringLiteral("\n\nОшибки при обработке файлов:\n") + errors.join(QLatin1Char('\n'));
        showListMessage(QMessageBox::Information, QStringLiteral("Операция прервана"), text);
        finishSequence();
        return;
    }
    if (!errors.isEmpty())
        showListMessage(QMessageBox::Warning, QStringLiteral("Ошибки при обработке файлов"),
                        errors.join(QLatin1Char('\n')));
    run.filesBefore += run.panelFiles;
    ++run.panel;
    if (run.panel < run.panelCount)
        startPanel();
    else
        finishSequence();
}

void CsdConvert::finishSequence()
{
    const QStringList notes = sequenceRun->record->takeNotes();
    sequenceRun.reset();
    resetProgressIndicators();
    showRunNotes(notes);
    endRun();
}
