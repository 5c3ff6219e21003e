/*
 * The cursor is a vertical line with key and index labels. setCursorToKey moves every tracer to a
 * key, emits the values read from them and clamps the shown key to the first parameter's keys. The
 * cursor checkbox, right-button presses and drags, and the arrow keys through stepCursor all store
 * cursorKey before calling it, and then redraw only the overlay layer. Mouse presses and wheel
 * turns set each layer's drag or zoom direction from whichever of its axes is selected.
 */
#include "plot/mainwindow.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/parsbox.h"
#include "plot/plotlayers.h"
#include "plot/tickprecision.h"
#include "ui_mainwindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

void MainWindow::showCurrentParameter()
{
    // Without a current row (a new file empties the table first) the view shows
    // no parameter: "<not selected>" and 0.
    const QModelIndex current = ui->tableView->selectionModel()->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    parsBox->setSelectedName(model->paramNameAt(row));
    parsBox->setValue(PlotLayers::truncatedInt(model->getValue(row)));
}

void MainWindow::setCursorToKey(double x)
{
    QCustomPlot *plot = ui->customPlot;
    const int rows = model->rowCount();
    double index = x;
    int keyDecimals = 2;
    if (rows > 0) {
        const QList<QCPItemTracer *> tracers = PlotLayers::tracers(plot);
        // Only rows that have a tracer are followed; any rows beyond it are emitted as 0.
        const int followed = qMin(rows, tracers.size());
        for (int i = 0; i < followed; ++i)
            tracers.at(i)->setGraphKey(x);
        plot->layer(QStringLiteral("tracers"))->replot();

        QVector<double> values(rows, 0.0);
        for (int i = 0; i < followed; ++i) {
            // A layer redraw may fall back to a queued full replot (before the first
            // paint), which leaves the positions stale; bring them up to date here.
            tracers.at(i)->updatePosition();
            values[i] = tracers.at(i)->position->value();
        }
        emit valuesChanged(values);

        // The first parameter's keys bound the cursor. The tracers have already taken the
        // unclamped key, but the label and line stop at the edge. For example, with keys 0..50 and
        // x = -5, the label shows 0 and the index comes from spinBegin.
        const LogParam *first = model->getLogData().first();
        const double lo = first->startKey();
        const double hi = first->lastKey();
        if (x < lo) {
            index = ui->spinBegin->value();
            x = lo;
        } else if (x > hi) {
            index = ui->spinEnd->value();
            x = hi;
        } else {
            index = first->indexOfKey(x);
        }
        // The label's decimals follow the key step and the larger magnitude of the two end keys.
        keyDecimals = keyLabelDecimals(first->keyStep, std::max(std::abs(lo), std::abs(hi)));

        showCurrentParameter();
        // Entry 0 is "None". Every other entry carries its table row as data.
        if (ui->selectTimeLine->currentIndex() != 0) {
            const int timeRow = ui->selectTimeLine->currentData().toInt();
            ui->timeEdit->setDateTime(model->timeAt(timeRow, index));
        }
    }
    // With no rows, the key is shown as given and the index equals it.
    cursorKeyText->setText(QString::number(x, 'f', keyDecimals));
    cursorIndexText->setText(QString::number(index, 'f', 2));
    cursorLine->start->setCoords(x, 0);
    cursorLine->end->setCoords(x, 1);
}

void MainWindow::on_checkCursor_clicked(bool on)
{
    cursorLine->setVisible(on);
    cursorKeyText->setVisible(on);
    cursorIndexText->setVisible(on);
    ui->timeEdit->setEnabled(on);
    if (on) {
        const QCPRange range = ui->customPlot->xAxis->range();
        // The cursor starts mid-view: a visible range of 10..30 puts it at 20.
        cursorKey = (range.lower + range.upper) / 2;
        setCursorToKey(cursorKey);
    } else {
        ui->timeEdit->setDateTime(QDateTime::fromSecsSinceEpoch(0));
        // One zero per row clears the shown values.
        QVector<double> zeros(model->rowCount(), 0.0);
        emit valuesChanged(zeros);
    }
    ui->customPlot->layer(QStringLiteral("overlay"))->replot();
}

void MainWindow::setDragZoomDirection(bool zoom)
{
    for (QCPAxisRect *layer : ui->customPlot->axisRects()) {
        Qt::Orientations direction = Qt::Horizontal | Qt::Vertical;
        // A selected bottom axis limits the action to horizontal and a selected left axis to
        // vertical; otherwise both directions apply.
        if (layer->axis(QCPAxis::atBottom)->selectedParts().testFlag(QCPAxis::spAxis))
            direction = Qt::Horizontal;
        else if (layer->axis(QCPAxis::atLeft)->selectedParts().testFlag(QCPAxis::spAxis))
            direction = Qt::Vertical;
        if (zoom)
            layer->setRangeZoom(direction);
        else
            layer->setRangeDrag(direction);
    }
}

void MainWindow::placeCursorAtMouse(const QMouseEvent *e)
{
    QCustomPlot *plot = ui->customPlot;
    const double key = plot->xAxis->pixelToCoord(qRound(e->localPos().x()));
    cursorKey = key;
    setCursorToKey(key);
    plot->layer(QStringLiteral("overlay"))->replot();
}

void MainWindow::on_plotMousePress(QMouseEvent *e)
{
    setDragZoomDirection(false);
    if (cursorLine->visible() && e->button() == Qt::RightButton)
        placeCursorAtMouse(e);
}

void MainWindow::on_plotMouseMove(QMouseEvent *e)
{
    if (cursorLine->visible() && (e->buttons() & Qt::RightButton))
        placeCursorAtMouse(e);
}

void MainWindow::on_plotMouseWheel(QWheelEvent *)
{
    setDragZoomDirection(true);
}

void MainWindow::stepCursor(bool right)
{
    // The index label is read back. Right from 12.4 goes to 13 and left to 12; from a whole 12 it
    // goes to 13 or 11. A target past the end stops at spinEnd, and one at or before spinBegin
    // stops at spinBegin. With a begin of 100, a target of 105 takes point 5.
    const double i = cursorIndexText->text().toDouble();
    const double n = std::trunc(i);
    double target;
    if (i != n)
        target = right ? n + 1 : n;
    else
        target = right ? i + 1 : i - 1;
    const int b = ui->spinBegin->value();
    const int e = ui->spinEnd->value();
    int t = b;
    if (target > e)
        t = e;
    else if (target > b)
        t = PlotLayers::truncatedInt(target);
    const double key = model->getLogData().first()->pointKey(t - b);
    cursorKey = key;
    setCursorToKey(key);
    ui->customPlot->layer(QStringLiteral("overlay"))->replot();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (ui->customPlot->hasFocus()) {
            autoRescale();
            ui->customPlot->replot(QCustomPlot::rpRefreshHint);
        } else if (ui->tableView->hasFocus()) {
            ui->tableView->selectionModel()->clearSelection();
            setFocus(Qt::OtherFocusReason);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // stepCursor reads the first parameter, so an empty model skips it.
        if (cursorLine->visible() && model->rowCount() > 0)
            stepCursor(event->key() == Qt::Key_Right);
        break;
    default:
        break;
    }
}
