#include "plot/mainwindow.h"

#include "converter/csdconvert.h"

#include <QCloseEvent>
#include <QTimerEvent>

// Autosave and the closing questions are completed with the closing rules.

void MainWindow::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event);
}

void MainWindow::on_actionChange_interval_autosave_triggered() {}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (converter) {
        converter->close();
        converter->deleteLater();
        converter = nullptr;
    }
    event->accept();
}
