/*
 * Opens a log file and puts its parameters in the table. While fileOps->open runs, loadedLogBytes
 * holds an estimate of the memory the shown log gives back, so the new load can count it as freed.
 * The new parameters then go to the model with both autoscale boxes forced on. After that, the
 * time-line choice is rebuilt from the rows that have time stamps, and a shown cursor is
 * re-centred.
 */
#include "plot/mainwindow.h"

#include "data/datamodel.h"
#include "data/logcategories.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "files/logfiledialog.h"
#include "files/samplebudget.h"
#include "ui_mainwindow.h"

#include <QFileDialog>

#include <qcustomplot.h>

namespace {

// What the shown log gives back once a new one is in: its samples when the table
// takes the new parameters, its points and window rows before the new graphs are
// made.
qint64 heldByLog(const QVector<LogParam *> &params)
{
    qint64 bytes = 0;
    for (const LogParam *p : params) {
        if (!p)
            continue;
        // Each parameter counts its sample capacity at 8 bytes each, plus two fixed per-parameter
        // costs and any graph points it holds.
        bytes += static_cast<qint64>(p->samples.capacity() * sizeof(double)) + SampleBudget::parameterBytes()
                 + SampleBudget::windowParameterBytes();
        if (p->graphData)
            bytes += p->graphData->size() * static_cast<qint64>(sizeof(QCPGraphData));
    }
    return bytes;
}

} // namespace

void MainWindow::on_actionOpen_triggered()
{
    Settings *settings = Settings::instance();
    const QString start = settings ? settings->value(Settings::LastFile).toString() : QString();
    int filterIndex = -1;
    const QString path = getLogFileName(QStringLiteral("Выберите файл"), start, filterIndex);
    if (path.isEmpty())
        return;

    qCDebug(lcPlot) << "Selected filter index:" << filterIndex;
    // The estimate applies only during this open and is reset afterwards.
    fileOps->loadedLogBytes = heldByLog(model->getLogData());
    QVector<LogParam *> *list = fileOps->open(path, filterIndex);
    fileOps->loadedLogBytes = 0;
    // A null list means nothing was loaded, and the shown log stays.
    if (!list)
        return;

    const bool autoX = ui->checkAutoscaleX->isChecked();
    const bool autoY = ui->checkAutoscaleY->isChecked();
    // Both boxes are forced on so the new graphs fit the whole log; the user's choices come back
    // afterwards.
    ui->checkAutoscaleX->setChecked(true);
    ui->checkAutoscaleY->setChecked(true);
    model->setParameters(list);
    ui->checkAutoscaleX->setChecked(autoX);
    ui->checkAutoscaleY->setChecked(autoY);

    ui->selectTimeLine->clear();
    ui->selectTimeLine->addItem(QStringLiteral("None"));
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->hasTimeStamps(row))
            ui->selectTimeLine->addItem(model->paramNameAt(row), row);
    }

    if (ui->checkCursor->isChecked()) {
        // Toggling off and then on re-centres the cursor on the new range and refreshes the
        // values.
        on_checkCursor_clicked(false);
        on_checkCursor_clicked(true);
    }
}
