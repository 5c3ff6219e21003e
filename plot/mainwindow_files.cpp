// Placeholder until the plot road is built.
#include "plot/mainwindow.h"

void MainWindow::on_actionOpen_triggered() {}
