/*
 * Builds and rearranges the plot's layers, each a QCPAxisRect stacked in one column of the plot
 * layout with its own legend in the top-left inset and a bottom axis tied in range to the plot's
 * main time axis. A layer whose graphs are all hidden is taken out of the layout but kept alive,
 * and comes back in place by its "id" property. Layers left empty by a move are deleted by
 * finishLayerChange. markLowestLayer runs after each change to the stack, since only the lowest
 * layer shows time labels and carries the cursor line's end. The first layer is never taken out or
 * deleted here.
 */
#include "plot/mainwindow.h"

#include "data/configentry.h"
#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/layermargins.h"
#include "plot/plotlayers.h"
#include "plot/tickprecision.h"
#include "ui_mainwindow.h"

#include <qcustomplot.h>

#include <memory>
#include <vector>

using PlotLayers::isPresent;
using PlotLayers::legendOf;

QCPAxisRect *MainWindow::createAxisRect()
{
    QCustomPlot *plot = ui->customPlot;
    auto *rect = new QCPAxisRect(plot, true);
    rect->setupFullAxesBox(true);

    const QPen selectedPen(Qt::black, 2, Qt::SolidLine);
    // Every axis gets a black 2-pixel pen while selected, and only its line and tick labels can be
    // clicked to select it.
    for (QCPAxis *axis : rect->axes()) {
        axis->setSelectedBasePen(selectedPen);
        axis->setSelectedTickPen(selectedPen);
        axis->setSelectedSubTickPen(selectedPen);
        axis->setSelectedTickLabelColor(Qt::black);
        axis->setSelectableParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
        followTickPrecision(axis);
    }
    // The right axis shows its own numbers; the bottom one stays bare until markLowestLayer finds
    // which layer is lowest.
    rect->axis(QCPAxis::atRight)->setTickLabels(true);
    rect->axis(QCPAxis::atBottom)->setTickLabels(false);
    if (!layerMargins)
        layerMargins = new LayerMargins(plot);
    layerMargins->add(rect);
    // Below every layer there is, taken-out ones included: after a deletion the
    // present count can equal the id of a layer still there, and two layers of one
    // id would come back in either order.
    int id = 0;
    // Taken-out rects are still children of the plot, so present ids 0 and 1 plus a taken-out id 3
    // give the new layer id 4.
    for (const QCPAxisRect *other : plot->findChildren<QCPAxisRect *>()) {
        if (other != rect)
            id = qMax(id, other->property("id").toInt() + 1);
    }
    rect->setProperty("id", id);

    QCPLayoutGrid *layout = plot->plotLayout();
    const int n = layout->rowCount();
    // Inserting at n - 1 keeps the layout's last row last, so the new layer lands just above it.
    layout->insertRow(n - 1);
    layout->addElement(n - 1, 0, rect);

    QCPLegend *legend = setupLegend();
    rect->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignLeft);
    legend->setLayer(QStringLiteral("legend"));

    // Emptying the plot layout nulls the plot's default axes; the first layer
    // made afterwards provides them again.
    if (!plot->xAxis) {
        plot->xAxis = rect->axis(QCPAxis::atBottom);
        plot->yAxis = rect->axis(QCPAxis::atLeft);
        plot->xAxis2 = rect->axis(QCPAxis::atTop);
        plot->yAxis2 = rect->axis(QCPAxis::atRight);
    }
    QCPAxis *bottom = rect->axis(QCPAxis::atBottom);
    // Each further layer's bottom axis and the main time axis copy each other's range, so zooming
    // or panning time on any layer moves them all.
    if (bottom != plot->xAxis) {
        connect(bottom, SIGNAL(rangeChanged(QCPRange)), plot->xAxis, SLOT(setRange(QCPRange)));
        connect(plot->xAxis, SIGNAL(rangeChanged(QCPRange)), bottom, SLOT(setRange(QCPRange)));
    }
    return rect;
}

QCPLegend *MainWindow::setupLegend()
{
    auto *legend = new QCPLegend;
    QFont font;
    font.setPointSize(12);
    legend->setFont(font);
    legend->setBorderPen(QPen(QColor(100, 100, 100), 1, Qt::DashLine));
    legend->setBrush(QBrush(QColor(255, 255, 255, 200), Qt::SolidPattern));
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setVisible(true);
    return legend;
}

void MainWindow::markLowestLayer()
{
    QCustomPlot *plot = ui->customPlot;
    const int count = plot->axisRectCount();
    // Example: with three layers only axisRect(2) shows time labels; sub-grids show only when a
    // single layer is left.
    for (int i = 0; i < count; ++i)
        plot->axisRect(i)->axis(QCPAxis::atBottom)->setTickLabels(i == count - 1);
    if (plot->xAxis && plot->yAxis) {
        plot->xAxis->grid()->setSubGridVisible(count == 1);
        plot->yAxis->grid()->setSubGridVisible(count == 1);
    }
    if (cursorLine && count > 0)
        cursorLine->end->setAxisRect(plot->axisRect(count - 1));
}

void MainWindow::takeLayerOut(QCPAxisRect *layer)
{
    QCustomPlot *plot = ui->customPlot;
    layer->setVisible(false);
    // take detaches the rect without deleting it, so putLayerBack can reinsert the same object
    // with its graphs and axes; simplify then drops the row it leaves empty.
    plot->plotLayout()->take(layer);
    layerMargins->remove(layer);
    layer->axis(QCPAxis::atBottom)->setTickLabels(false);
    plot->plotLayout()->simplify();
    markLowestLayer();
}

void MainWindow::putLayerBack(QCPAxisRect *layer)
{
    QCustomPlot *plot = ui->customPlot;
    layer->setVisible(true);
    layerMargins->add(layer);
    // Among the present layers by "id", and always above the time-axis title: a
    // row number from "id" alone can land below the title when layers before it
    // are missing.
    const int id = layer->property("id").toInt();
    // The first present layer is always passed, so the layer goes after it and before the first
    // other present layer whose id is at least its own. Example: present ids 0, 1, 4 and a
    // returning id 3 give row 2 after id 0, row 3 after id 1, then a stop at id 4, so it is
    // inserted at row 3.
    int row = 1;
    for (QCPAxisRect *present : plot->axisRects()) {
        if (present != plot->axisRect(0) && present->property("id").toInt() >= id)
            break;
        ++row;
    }
    plot->plotLayout()->insertRow(row);
    plot->plotLayout()->addElement(row, 0, layer);
    markLowestLayer();
}

void MainWindow::applyLayerRule(int row)
{
    QCustomPlot *plot = ui->customPlot;
    // Rows without a graph are ignored.
    if (row < 0 || row >= plot->graphCount())
        return;
    QCPGraph *graph = plot->graph(row);
    QCPAxisRect *layer = graph->keyAxis()->axisRect();
    QCPLegend *legend = legendOf(layer);
    // The first layer stays in the layout even when all its graphs are hidden.
    const bool first = layer == plot->axisRect(0);

    if (graph->visible()) {
        if (legend)
            graph->addToLegend(legend);
    } else {
        if (legend)
            graph->removeFromLegend(legend);
        bool anyVisible = false;
        for (QCPGraph *other : layer->graphs())
            anyVisible = anyVisible || other->visible();
        // A layer leaves only when its last visible graph is hidden; isPresent keeps a second call
        // from taking it out again.
        if (!anyVisible) {
            if (!first && isPresent(plot, layer))
                takeLayerOut(layer);
            return;
        }
    }
    // A graph shown again on a hidden layer brings the layer back: still in the layout it is only
    // made visible, otherwise it is reinserted by id.
    if (!first && !layer->visible()) {
        if (isPresent(plot, layer))
            layer->setVisible(true);
        else
            putLayerBack(layer);
    }
}

void MainWindow::finishLayerChange(int startCount)
{
    QCustomPlot *plot = ui->customPlot;
    // Walks down from the highest index so deleting one layer doesn't shift those still to be
    // checked. Index 0 is kept even when empty. Unlike take, remove deletes the rect.
    for (int n = startCount - 1; n >= 1; --n) {
        QCPAxisRect *layer = plot->axisRect(n);
        if (layer && layer->graphs().isEmpty())
            plot->plotLayout()->remove(layer);
    }
    plot->plotLayout()->simplify();
    markLowestLayer();
    if (cursorLine && cursorLine->visible())
        setCursorToKey(cursorKey);
}

void MainWindow::moveGraphToLayer(int row, QCPAxisRect *target)
{
    QCustomPlot *plot = ui->customPlot;
    if (row < 0 || row >= plot->graphCount() || !target)
        return;
    QCPGraph *graph = plot->graph(row);
    QCPAxisRect *from = graph->keyAxis()->axisRect();
    if (QCPLegend *legend = legendOf(from))
        graph->removeFromLegend(legend);
    // The legend lists visible graphs only, also after a move.
    if (graph->visible()) {
        if (QCPLegend *legend = legendOf(target))
            graph->addToLegend(legend);
    }
    // The value axis is the one the row's "Альт. ось" flag names, on the new layer.
    const LogParam *p = row < model->rowCount() ? model->getLogData().at(row) : nullptr;
    const bool alternate = p && p->altAxis;
    if (alternate)
        switchAxis(target, true);
    graph->setKeyAxis(target->axis(QCPAxis::atBottom));
    graph->setValueAxis(target->axis(alternate ? QCPAxis::atRight : QCPAxis::atLeft));
    // The old layer's right axis follows its left one again once no graph is left on it.
    if (from != target)
        switchAxis(from, false);
}

void MainWindow::resetLayout()
{
    QCustomPlot *plot = ui->customPlot;
    const QVector<LogParam *> &params = model->getLogData();
    // owned keeps the entries alive while setLayout reads them; each row keeps its enabled flag
    // but loses its alternate axis and goes to layer 0.
    std::vector<std::unique_ptr<ConfigEntry>> owned;
    QVector<ConfigEntry *> entries;
    for (const LogParam *p : params) {
        owned.emplace_back(new ConfigEntry);
        owned.back()->enabled = p ? p->enabled : false;
        owned.back()->altAxis = false;
        owned.back()->layer = 0;
        entries.append(owned.back().get());
    }
    model->setLayout(&entries);

    // Loops over model rows; moveGraphToLayer skips rows without a graph. A plot with no layer at
    // all gets one made on the first pass.
    for (int i = 0; i < model->rowCount(); ++i) {
        QCPAxisRect *target = plot->axisRectCount() > 0 ? plot->axisRect(0) : createAxisRect();
        moveGraphToLayer(i, target);
    }
    // With every graph on layer 0, this deletes every other layer; requestReplot waits if updates
    // are held.
    finishLayerChange(plot->axisRectCount());
    requestReplot();
}

void MainWindow::on_actionReset_layout_triggered()
{
    resetLayout();
}

void MainWindow::changePlotMinSize()
{
    // Replots directly rather than through requestReplot, so the plot is redrawn even while
    // updates are held.
    finishLayerChange(ui->customPlot->axisRectCount());
    ui->customPlot->replot(QCustomPlot::rpRefreshHint);
}

void MainWindow::on_spinMinimalSize_valueChanged(int value)
{
    ui->customPlot->setMinimumSize(0, value);
    changePlotMinSize();
}

void MainWindow::on_checkPlotMinimalSize_stateChanged(int)
{
    const bool on = ui->checkPlotMinimalSize->isChecked();
    ui->spinMinimalSize->setEnabled(on);
    // Unchecked means no minimum height; the spin box keeps its value for when the box is checked
    // again.
    ui->customPlot->setMinimumSize(0, on ? ui->spinMinimalSize->value() : 0);
    changePlotMinSize();
}
