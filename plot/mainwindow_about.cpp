#include "plot/mainwindow.h"

// The about and update history windows are completed with their own rules.

void MainWindow::on_actionAbout_triggered() {}

void MainWindow::on_actionCheckHistory_triggered() {}
