#include "plot/mainwindow.h"

// Table editing and its context menu are completed with the table rules.

void MainWindow::showContextMenu(QPoint pos)
{
    Q_UNUSED(pos);
}

// These three stand behind disabled menu entries and do nothing.
void MainWindow::insertGraph() {}

void MainWindow::removeGraphs() {}

void MainWindow::splitGraph() {}

void MainWindow::showGraphs() {}

void MainWindow::hideGraphs() {}

void MainWindow::showAllGraphs() {}

void MainWindow::hideAllGraphs() {}

void MainWindow::on_AllOn_pushButton_clicked() {}

void MainWindow::on_AllOff_pushButton_clicked() {}

void MainWindow::on_Refresh_pushButton_clicked() {}

void MainWindow::setTableWidth() {}
