// Placeholder until the plot road is built.
#include "plot/mainwindow.h"

#include <QKeyEvent>

void MainWindow::setCursorToKey(double x)
{
    Q_UNUSED(x);
}

void MainWindow::on_checkCursor_clicked(bool on)
{
    Q_UNUSED(on);
}

void MainWindow::on_plotMousePress(QMouseEvent *e)
{
    Q_UNUSED(e);
}

void MainWindow::on_plotMouseMove(QMouseEvent *e)
{
    Q_UNUSED(e);
}

void MainWindow::on_plotMouseWheel(QWheelEvent *e)
{
    Q_UNUSED(e);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    Q_UNUSED(event);
}
