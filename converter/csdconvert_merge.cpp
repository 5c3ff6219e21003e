#include "converter/csdconvert.h"
#include "ui_csdconvert.h"

#include "converter/conversionrecord.h"
#include "converter/mergejob.h"
#include "converter/poolstart.h"

#include <QMessageBox>

void CsdConvert::merge()
{
    const QString title = QStringLiteral("Ошибка");
    if (runInputs.kits.isEmpty()) {
        QMessageBox::warning(nullptr, title, QStringLiteral("Нет осциллографов для объединения."), QMessageBox::Ok);
        endRun();
        return;
    }
    const int n = runInputs.kits.first().files.size();
    for (const KitInputs &kit : qAsConst(runInputs.kits)) {
        if (kit.files.size() != n) {
            QMessageBox::warning(nullptr, title, QStringLiteral("Некорректное количество файлов у осциллографов."),
                                 QMessageBox::Ok);
            endRun();
            return;
        }
    }

    // The job emits on its pool thread; these connections deliver queued on the GUI
    // thread, once each, and exist only until the run ends.
    runConnections.append(connect(this, &CsdConvert::updateFileProgress, this, &CsdConvert::onUpdateFileProgress));
    runConnections.append(connect(this, &CsdConvert::errorOccurred, this, &CsdConvert::onErrorOccurred));
    runConnections.append(
        connect(this, &CsdConvert::operationInterrupted, this, &CsdConvert::onOperationInterrupted));

    ui->ConvertProgressBar->setEnabled(true);
    ui->ConvertProgressLabel->setEnabled(true);
    ui->ConvertProgressBar->setMaximum(n);
    ui->ConvertProgressBar->setValue(0);
    ui->ConvertProgressLabel->setText(QStringLiteral("Обработано файлов: 0 из %1").arg(n));

    mergeWatcher = new QFutureWatcher<void>(this);
    connect(mergeWatcher, &QFutureWatcher<void>::finished, this, [this, n] {
        positionsTotal = n;
        mergeFinished();
    });
    // The job reads runInputs, which stays unchanged while busy, and the window's stop
    // flag; the window waits for it before it is destroyed.
    mergeRecord = std::make_shared<ConversionRecord>();
    mergeWatcher->setFuture(startOnPool([this, record = mergeRecord] {
        MergeJob job(
            runInputs, stopRequested, [this](int done, int total) { emit updateFileProgress(done, total); },
            [this](const QString &text) { emit errorOccurred(text); },
            [record](int position, const QStringList &notes) { record->wrote(position, notes); });
        job.run();
    }));
}

void CsdConvert::mergeFinished()
{
    mergeWatcher->deleteLater();
    mergeWatcher = nullptr;
    // The job has ended: nothing appends to its record any more.
    const std::shared_ptr<ConversionRecord> record = std::move(mergeRecord);
    if (stopRequested.exchange(false)) {
        // The files counted are the outputs on the disk.
        QMessageBox::information(nullptr, QStringLiteral("Операция прервана"),
                                 QStringLiteral("Обработка была прервана.\nОбработано файлов: %1 из %2.")
                                     .arg(record->writtenCount())
                                     .arg(positionsTotal),
                                 QMessageBox::Ok);
        emit operationInterrupted();
    } else {
        resetProgressIndicators();
    }
    showRunNotes(record->takeNotes());
    endRun();
}
