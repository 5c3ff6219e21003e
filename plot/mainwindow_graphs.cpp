#include "plot/mainwindow.h"

#include "data/datamodel.h"
#include "data/logcategories.h"
#include "data/logparam.h"
#include "plot/graph.h"
#include "plot/plotlayers.h"
#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QSpinBox>
#include <QTime>

#include <qcustomplot.h>

using PlotLayers::legendOf;

namespace {

QPen selectionPen(const QColor &colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void setSelectionPen(QCPGraph *graph, const QColor &colour, int width)
{
    auto *decorator = new QCPSelectionDecorator;
    decorator->setPen(selectionPen(colour, width));
    graph->setSelectionDecorator(decorator);
}

// A zero or non-finite step has no rate to show (-1): the box is then blank
// rather than keeping the last file's rate, and holds -1, which the model takes
// for the unchanged rate on Enter. A rate brings the box's usual range back.
void showPointsPerSecond(QSpinBox *box, int perSecond)
{
    if (perSecond >= 0) {
        box->setSpecialValueText(QString());
        box->setMinimum(0);
        box->setValue(perSecond);
    } else {
        box->setSpecialValueText(QStringLiteral(" "));
        box->setMinimum(-1);
        box->setValue(-1);
    }
}

bool hasVisibleGraph(QCPAxis *axis)
{
    for (QCPGraph *graph : axis->graphs()) {
        if (graph->visible())
            return true;
    }
    return false;
}

} // namespace

// The layers of highlighted graphs, of the cursor and of the tracers get paint
// buffers of their own once there are graphs to draw: a cursor step or a selection
// then redraws only them. An empty plot has nothing on them, and its first frame
// is not kept waiting for three more window-sized buffers.
void MainWindow::bufferGraphLayers()
{
    QCustomPlot *plot = ui->customPlot;
    for (const QString &name : {QStringLiteral("selected"), QStringLiteral("overlay"), QStringLiteral("tracers")}) {
        if (QCPLayer *layer = plot->layer(name))
            layer->setMode(QCPLayer::lmBuffered);
    }
}

void MainWindow::dropGraphs()
{
    QCustomPlot *plot = ui->customPlot;
    // Legend items and tracers keep plain pointers to their graphs: let go of them
    // first, on taken-out layers too.
    PlotLayers::clearLegends(plot);
    for (QCPItemTracer *tracer : PlotLayers::tracers(plot))
        tracer->setGraph(nullptr);
    plot->clearGraphs();
    for (int n = plot->axisRectCount() - 1; n >= 1; --n)
        plot->plotLayout()->remove(plot->axisRect(n));
    plot->plotLayout()->simplify();
    // The first layer may not have been the lowest, and the cursor's end may have
    // hung on a layer just deleted.
    markLowestLayer();
}

void MainWindow::setDataToPlot()
{
    QCustomPlot *plot = ui->customPlot;
    const QVector<LogParam *> &params = model->getLogData();
    const int rows = params.size();
    if (rows == 0) {
        // The model has just been emptied: no graph may keep pointing into it.
        dropGraphs();
        showCurrentParameter();
        plot->replot(QCustomPlot::rpRefreshHint);
        QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"),
                             QStringLiteral("Данные в таблице отсутствуют. Сначала загрузите логи."), QMessageBox::Ok);
        return;
    }

    bufferGraphLayers();
    savedConfigCrc = calcParamChecksum();
    savedLayoutCrc = calcLayoutSettingsChecksum();
    ui->spinBegin->setEnabled(true);
    ui->spinEnd->setEnabled(true);
    dropGraphs();

    LogParam *first = params.first();
    showPointsPerSecond(ui->spinPWM, first->shownPointsPerSecond());
    const int m = qMax(0, first->nSamples() - 1);
    ui->spinBegin->setMaximum(m);
    ui->spinBegin->setValue(0);
    ui->spinEnd->setMaximum(m);
    ui->spinEnd->setValue(m);
    ui->maxEndPointRange->setText(QStringLiteral("(Макс. %1)").arg(ui->spinEnd->maximum()));
    ui->spinScan->setRange(0, m);
    ui->spinScan->setValue(0);

    QList<QCPItemTracer *> tracers = PlotLayers::tracers(plot);
    while (tracers.size() < rows) {
        auto *tracer = new QCPItemTracer(plot);
        tracer->setLayer(QStringLiteral("tracers"));
        tracer->setStyle(QCPItemTracer::tsNone);
        tracers.append(tracer);
    }

    const int width = ui->spinLineWidth->value();
    QCPAxisRect *firstLayer = plot->axisRect(0);
    QCPLegend *legend = legendOf(firstLayer);
    if (legend)
        legend->clear();

    for (int i = 0; i < rows; ++i) {
        LogParam *p = params.at(i);
        auto *graph = new Graph(plot->xAxis, p->altAxis ? plot->yAxis2 : plot->yAxis);
        graph->setName(p->name);
        graph->setVisible(p->enabled);
        graph->setData(p->data());
        graph->setPen(QPen(p->colour));
        setSelectionPen(graph, p->colour, width);
        tracers.at(i)->setGraph(graph);
        if (legend) {
            if (p->enabled)
                graph->addToLegend(legend);
            else
                graph->removeFromLegend(legend);
        }
    }
    // A rebuild of the same rows (a config import) keeps the layers they are on.
    stackByLayerNumbers();
    switchAxis(firstLayer, !plot->yAxis2->graphs().isEmpty());

    autoRescale();
    if (cursorLine->visible()) {
        cursorKey = (plot->xAxis->range().lower + plot->xAxis->range().upper) * 0.5;
        cursorLine->start->setCoords(cursorKey, 0);
        cursorLine->end->setCoords(cursorKey, 1);
        setCursorToKey(cursorKey);
    }
    xTitle->setText(first->keysInMsec ? QStringLiteral("Время, мсек") : QStringLiteral("Время, сек"));
    changeRange();
    // The bit view follows the new rows at once, not the next cursor step.
    showCurrentParameter();
    plot->replot(QCustomPlot::rpRefreshHint);
    qCDebug(lcPlot) << "end:" << QTime::currentTime();
}

void MainWindow::updateDataToPlot(QModelIndex start, QModelIndex end)
{
    if (!start.model() || !end.model() || start.row() < 0 || start.column() < 0 || end.row() < 0
        || end.column() < 0)
        return;
    QCustomPlot *plot = ui->customPlot;
    const QVector<LogParam *> &params = model->getLogData();
    const int lastRow = qMin(end.row(), qMin(params.size(), plot->graphCount()) - 1);

    for (int c = start.column(); c <= end.column(); ++c) {
        for (int r = start.row(); r <= lastRow; ++r) {
            QCPGraph *graph = plot->graph(r);
            LogParam *p = params.at(r);
            switch (c) {
            case DataModel::ColEnabled:
                ui->tableView->setRowHidden(r, hideInactiveAction->isChecked() && !p->enabled);
                graph->setVisible(p->enabled);
                applyLayerRule(r);
                break;
            case DataModel::ColName:
                graph->setName(p->name);
                break;
            case DataModel::ColColour:
                graph->setPen(QPen(p->colour));
                setSelectionPen(graph, p->colour, ui->spinLineWidth->value());
                break;
            case DataModel::ColIq:
            case DataModel::ColMultiplier:
            case DataModel::ColAxis:
                graph->setData(p->data());
                break;
            case DataModel::ColAltAxis: {
                QCPAxisRect *layer = graph->keyAxis()->axisRect();
                graph->setValueAxis(layer->axis(p->altAxis ? QCPAxis::atRight : QCPAxis::atLeft));
                switchAxis(layer, p->altAxis);
                break;
            }
            default:
                break;
            }
        }
        if (c >= DataModel::ColIq && c <= DataModel::ColAxis && cursorLine->visible())
            setCursorToKey(cursorKey);
    }

    if ((start.column() == DataModel::ColValue && end.column() == DataModel::ColValue)
        || start.column() == DataModel::ColDataType || start.column() == DataModel::ColValueText)
        return;
    if (plotHoldDepth > 0) {
        pendingRescale = true;
        return;
    }
    pendingRescale = false;
    pendingReplot = false;
    autoRescale();
    plot->replot(QCustomPlot::rpRefreshHint);
}

void MainWindow::switchAxis(QCPAxisRect *layer, bool alternate)
{
    if (!layer)
        return;
    QCPAxis *bottom = layer->axis(QCPAxis::atBottom);
    QCPAxis *left = layer->axis(QCPAxis::atLeft);
    QCPAxis *right = layer->axis(QCPAxis::atRight);
    // The right axis has a range of its own exactly while a graph sits on it; it
    // follows the left one again only when the last such graph has left.
    if (!alternate && !right->graphs().isEmpty())
        return;
    disconnect(left, SIGNAL(rangeChanged(QCPRange)), right, SLOT(setRange(QCPRange)));
    if (alternate) {
        layer->setRangeDragAxes({bottom}, {left, right});
        layer->setRangeZoomAxes({bottom}, {left, right});
    } else {
        connect(left, SIGNAL(rangeChanged(QCPRange)), right, SLOT(setRange(QCPRange)));
        layer->setRangeDragAxes(bottom, left);
        layer->setRangeZoomAxes(bottom, left);
    }
}

void MainWindow::expandAxisRange(QCPAxis *axis)
{
    const QCPRange range = axis->range();
    const double margin = (range.upper - range.lower) * 0.025;
    axis->setRange(range.lower - margin, range.upper + margin);
}

void MainWindow::autoRescale()
{
    QCustomPlot *plot = ui->customPlot;
    const bool x = ui->checkAutoscaleX->isChecked();
    const bool y = ui->checkAutoscaleY->isChecked();
    const QList<QCPAxisRect *> layers = plot->axisRects();
    if (x) {
        for (QCPAxisRect *layer : layers)
            layer->axis(QCPAxis::atBottom)->rescale(true);
    }
    if (y) {
        for (QCPAxisRect *layer : layers) {
            for (QCPAxis *axis : {layer->axis(QCPAxis::atLeft), layer->axis(QCPAxis::atRight)}) {
                // All graphs hidden: nothing to fit, so the range stays rather than
                // growing by the margin at every rescale.
                if (!hasVisibleGraph(axis))
                    continue;
                axis->rescale(true);
                expandAxisRange(axis);
            }
        }
    }
    const QObject *from = sender();
    if ((from == ui->checkAutoscaleX && x) || (from == ui->checkAutoscaleY && y) || from == ui->Refresh_pushButton)
        requestReplot();
}

void MainWindow::changeRange()
{
    if (sender() == ui->btnShowAll) {
        ui->spinBegin->setEnabled(true);
        ui->spinEnd->setEnabled(true);
        ui->spinBegin->setValue(ui->spinBegin->minimum());
        ui->spinEnd->setValue(ui->spinEnd->maximum());
    }
    const int b = ui->spinBegin->value();
    const int e = ui->spinEnd->value();
    QString colour = QStringLiteral("#fe6469");
    if (b < e) {
        ui->spinScan->setRange(b, e);
        ui->spinScan->setValue(b);
        emit rangeChanged(b, e, b);
        colour = QStringLiteral("white");
    }
    const QString style = QStringLiteral("background: %1;").arg(colour);
    ui->spinBegin->setStyleSheet(style);
    ui->spinEnd->setStyleSheet(style);
}

void MainWindow::on_selectTimeLine_currentIndexChanged(int index)
{
    if (index < 1)
        ui->timeEdit->setDateTime(QDateTime::fromSecsSinceEpoch(0));
    else if (cursorLine->visible())
        setCursorToKey(cursorKey);
}
