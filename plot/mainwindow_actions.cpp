#include "plot/mainwindow.h"

#include "converter/csdconvert.h"
#include "data/configentry.h"
#include "data/datamodel.h"
#include "data/logcategories.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "plot/itemdelegate.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <qcustomplot.h>

namespace {

const QString csvFilter = QStringLiteral("*.csv");
const QString txtFilter = QStringLiteral("*.txt");

void reportCancelledChoice()
{
    qCDebug(lcPlot) << "Выбор файла был отменен.";
}

// The menu entries' dialogs start from the last data file, read afresh each time.
QString lastDataFile()
{
    Settings *settings = Settings::instance();
    return settings ? settings->value(Settings::LastFile).toString() : QString();
}

// The last data file without the suffix of its name; a name without "." proposes nothing.
QString lastFileWithoutSuffix()
{
    const QString last = lastDataFile();
    const QString name = QFileInfo(last).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return last.left(last.size() - (name.size() - dot));
}

QString lastFileFolder()
{
    const QString last = lastDataFile();
    return last.isEmpty() ? QDir::currentPath() : QFileInfo(last).path();
}

// The writers of the file layer tell of a file written only through their status
// line (a failure shows its box and announces nothing), so a baseline is taken
// only when that announcement came.
template <class Write> bool announcesSuccess(FileOperations *fileOps, Write write)
{
    bool announced = false;
    const QMetaObject::Connection watch =
        QObject::connect(fileOps, &FileOperations::newStatus, fileOps,
                         [&announced](const QString &, int) { announced = true; }, Qt::DirectConnection);
    write();
    QObject::disconnect(watch);
    return announced;
}

} // namespace

void MainWindow::on_actionSave_triggered()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Сохранение файла"),
                                                      lastFileWithoutSuffix(), csvFilter);
    if (path.isEmpty())
        return;
    fileOps->save(path, model->getLogData());
}

void MainWindow::on_actionExportCSD_triggered()
{
    const QString last = lastDataFile();
    fileOps->exportCsdf(QStringLiteral(".csd"), model->getLogData(),
                        last.isEmpty() ? QString() : QFileInfo(last).fileName());
}

void MainWindow::on_actionCsdConvertor_triggered()
{
    if (converter)
        converter->show();
}

void MainWindow::on_actionExport_config_triggered()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Экспорт настроек в файл"),
                                                      lastFileFolder() + QStringLiteral("/new config.csv"), csvFilter);
    if (path.isEmpty()) {
        reportCancelledChoice();
        return;
    }
    if (announcesSuccess(fileOps, [&] { fileOps->exportConfig(path, model->getLogData()); }))
        savedConfigCrc = calcParamChecksum();
}

void MainWindow::on_actionImport_config_triggered()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл настроек"),
                                                      lastFileFolder(), csvFilter);
    if (path.isEmpty()) {
        reportCancelledChoice();
        return;
    }
    QVector<ConfigEntry *> *entries = fileOps->importConfig(path);
    // A file that could not be read, or held no rows, changes nothing.
    if (!entries || entries->isEmpty())
        return;
    model->setConfig(entries);
    savedConfigCrc = calcParamChecksum();
    // The rebuild keeps the layers, so the view is what it was: a change made to
    // it before the import still counts at closing.
    const quint16 viewBaseline = savedLayoutCrc;
    setDataToPlot();
    savedLayoutCrc = viewBaseline;
}

void MainWindow::on_actionExport_layout_triggered()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Экспорт настроек вида в файл"),
                                                      lastFileFolder() + QStringLiteral("/new view.csv"), csvFilter);
    if (path.isEmpty()) {
        reportCancelledChoice();
        return;
    }
    if (announcesSuccess(fileOps, [&] { fileOps->exportLayout(path, model->getLogData()); }))
        savedLayoutCrc = calcLayoutSettingsChecksum();
}

void MainWindow::on_actionImport_layout_triggered()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл настроек вида"),
                                                      lastFileFolder(), csvFilter);
    if (path.isEmpty()) {
        reportCancelledChoice();
        return;
    }
    // Read first: a file that cannot be read or is refused leaves the layers as they are.
    QVector<ConfigEntry *> *entries = fileOps->importLayout(path);
    if (!entries || entries->isEmpty())
        return;

    // Taken before the model announces the new view: its handler may rescale the time axis.
    QCustomPlot *plot = ui->customPlot;
    const QCPRange shownTime = plot->axisRect(0)->axis(QCPAxis::atBottom)->range();

    resetLayout();
    model->setLayout(entries);

    for (QCPAxisRect *layer : plot->axisRects())
        layer->axis(QCPAxis::atBottom)->setTickLabels(false);

    // A layer number below the present count joins that layer; any larger one opens
    // one new layer at the bottom, so no layer but the first is left empty.
    // A negative number leaves its row and every later one on the first layer: they
    // are put there again in row order, so that its legend lists them as the table does.
    const int rows = qMin(model->rowCount(), plot->graphCount());
    bool stopped = false;
    for (int r = 0; r < rows; ++r) {
        const int number = model->getPlotLayer(r);
        stopped = stopped || number < 0;
        QCPAxisRect *target = stopped                              ? plot->axisRect(0)
                              : number < plot->axisRectCount() ? plot->axisRect(number)
                                                                : createAxisRect();
        moveGraphToLayer(r, target);
    }
    // The file's numbers name no fixed layers ("0, 2, 1" draws two); the model keeps
    // the ones drawn, so the table, the view checksum, a later rebuild and the view
    // written at closing all mean what is on the screen.
    adoptDrawnLayerNumbers();
    // A layer whose graphs the view switches all off is taken out, as a click would
    // do; after the numbers are taken, so that its graphs keep the number of their
    // place in the stack.
    for (int r = 0; r < rows; ++r) {
        if (!plot->graph(r)->visible())
            applyLayerRule(r);
    }

    markLowestLayer();
    if (cursorLine->visible())
        setCursorToKey(cursorKey);

    const bool autoX = ui->checkAutoscaleX->isChecked();
    const bool autoY = ui->checkAutoscaleY->isChecked();
    ui->checkAutoscaleX->setChecked(true);
    ui->checkAutoscaleY->setChecked(true);
    autoRescale();
    ui->checkAutoscaleX->setChecked(autoX);
    ui->checkAutoscaleY->setChecked(autoY);

    plot->axisRect(0)->axis(QCPAxis::atBottom)->setRange(shownTime);
    plot->replot(QCustomPlot::rpRefreshHint);
    savedLayoutCrc = calcLayoutSettingsChecksum();
}

// A dictionary only feeds the name editor: choosing or editing one leaves the
// graphs and the change baselines alone.
void MainWindow::on_actionSet_dictionary_triggered()
{
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл"), lastFileFolder(), txtFilter);
    if (path.isEmpty())
        return;
    if (delegate->setDictionary(path))
        dictionaryLabel->setText(QStringLiteral("Файл словаря: ") + QFileInfo(path).baseName());
}

void MainWindow::on_actionEdit_dictionary_triggered()
{
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл"), lastFileFolder(), txtFilter);
    if (path.isEmpty())
        return;
    fileOps->editDictionary(path);
}

void MainWindow::on_actionCreate_dictionary_triggered()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Создание нового словаря"),
                                                      lastFileFolder() + QStringLiteral("/new dictionary.txt"),
                                                      txtFilter);
    if (path.isEmpty())
        return;
    fileOps->createDictionary(path, model->getLogData());
}
