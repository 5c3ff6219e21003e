// Placeholder until the plot road is built.
#include "plot/mainwindow.h"

#include "ui_mainwindow.h"

QCPAxisRect *MainWindow::createAxisRect()
{
    QCustomPlot *plot = ui->customPlot;
    auto *rect = new QCPAxisRect(plot, true);
    rect->setupFullAxesBox(true);
    rect->setProperty("id", plot->axisRectCount());
    const int n = plot->plotLayout()->rowCount();
    plot->plotLayout()->insertRow(n - 1);
    plot->plotLayout()->addElement(n - 1, 0, rect);
    rect->insetLayout()->addElement(setupLegend(), Qt::AlignTop | Qt::AlignLeft);
    return rect;
}

QCPLegend *MainWindow::setupLegend()
{
    return new QCPLegend;
}

void MainWindow::resetLayout() {}

void MainWindow::on_actionReset_layout_triggered() {}

void MainWindow::on_spinMinimalSize_valueChanged(int value)
{
    Q_UNUSED(value);
}

void MainWindow::on_checkPlotMinimalSize_stateChanged(int state)
{
    Q_UNUSED(state);
}

void MainWindow::changePlotMinSize() {}
