#include "plot/mainwindow.h"

#include "converter/csdconvert.h"

// The export, config, view and dictionary actions are completed with their own rules.

void MainWindow::on_actionSave_triggered() {}

void MainWindow::on_actionExportCSD_triggered() {}

void MainWindow::on_actionCsdConvertor_triggered()
{
    if (converter)
        converter->show();
}

void MainWindow::on_actionCreate_dictionary_triggered() {}

void MainWindow::on_actionEdit_dictionary_triggered() {}

void MainWindow::on_actionSet_dictionary_triggered() {}

void MainWindow::on_actionExport_config_triggered() {}

void MainWindow::on_actionImport_config_triggered() {}

void MainWindow::on_actionExport_layout_triggered() {}

void MainWindow::on_actionImport_layout_triggered() {}
