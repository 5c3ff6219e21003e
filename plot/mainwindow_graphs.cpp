// Placeholder until the plot road is built.
#include "plot/mainwindow.h"

void MainWindow::setDataToPlot() {}

void MainWindow::updateDataToPlot(QModelIndex start, QModelIndex end)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
}

void MainWindow::autoRescale() {}

void MainWindow::changeRange() {}

void MainWindow::on_selectTimeLine_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::switchAxis(QCPAxisRect *layer, bool alternate)
{
    Q_UNUSED(layer);
    Q_UNUSED(alternate);
}

void MainWindow::expandAxisRange(QCPAxis *axis)
{
    Q_UNUSED(axis);
}
