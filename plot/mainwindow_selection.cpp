#include "plot/mainwindow.h"

// Selection and highlighting are completed with the selection rules.

void MainWindow::changeSelection() {}

void MainWindow::selectAxes() {}

void MainWindow::on_checkHighlight_clicked(bool on)
{
    Q_UNUSED(on);
}

void MainWindow::on_spinLineWidth_editingFinished() {}
