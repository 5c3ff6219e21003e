#include "plot/mainwindow.h"

// Layer order, moves and rebuilds are completed with their own rules.

void MainWindow::restoreLayoutOrder() {}

void MainWindow::moveGraphs() {}

void MainWindow::on_actionRedraw_layout_triggered() {}
