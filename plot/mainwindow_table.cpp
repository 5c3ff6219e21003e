/*
 * Links the main window's parameter table and plot to the graph model. The table's fully selected
 * rows decide which graphs show or hide, and a context menu offers those actions according to how
 * many graphs are selected on the plot. Most handlers that change visibility call the model
 * between holdPlotUpdates and releasePlotUpdates. restoreLayoutOrder, and a replot request or the
 * pending flags, come before the release. setTableWidth fits the columns and then sizes the table
 * to their sum.
 */
#include "plot/mainwindow.h"

#include "data/datamodel.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScreen>

#include <qcustomplot.h>

// Asks the selection model for column 0 of each row whose every column is selected, so a partly
// selected row is left out. Rows come in the selection model's order, not sorted, and no selection
// gives an empty vector.
QVector<int> MainWindow::selectedTableRows() const
{
    QVector<int> rows;
    for (const QModelIndex &index : ui->tableView->selectionModel()->selectedRows(0)) {
        if (index.isValid())
            rows.append(index.row());
    }
    return rows;
}

void MainWindow::showContextMenu(QPoint pos)
{
    // The menu opens at the pointer, not at the position the view reports.
    Q_UNUSED(pos);
    // n counts graphs selected on the plot, not table rows. With 0 only the first entries appear,
    // with 1 or more the show, hide and move group is added, and only with exactly 1 the split
    // entry.
    const int n = ui->customPlot->selectedGraphs().size();

    // The menu lives on the stack and exec below runs it modally, so a triggered action runs
    // before this method returns and the menu is destroyed.
    QMenu menu;
    menu.addAction(hideInactiveAction);
    menu.addSeparator();
    QAction *create = menu.addAction(QIcon(QStringLiteral(":/icons/icons/create.png")), QStringLiteral("Создать"),
                                     this, &MainWindow::insertGraph);
    create->setEnabled(false);
    if (n >= 1) {
        menu.addSeparator();
        QMenu *show = menu.addMenu(QIcon(QStringLiteral(":/icons/icons/show.png")), QStringLiteral("Отобразить"));
        show->addAction(QStringLiteral("Выбранные"), this, &MainWindow::showGraphs);
        show->addAction(QStringLiteral("Кроме выбранных"))->setEnabled(false);
        QMenu *hide = menu.addMenu(QIcon(QStringLiteral(":/icons/icons/hide.png")), QStringLiteral("Скрыть"));
        hide->addAction(QStringLiteral("Выбранные"), this, &MainWindow::hideGraphs);
        hide->addAction(QStringLiteral("Кроме выбранных"))->setEnabled(false);
        menu.addAction(QIcon(QStringLiteral(":/icons/icons/move.png")), QStringLiteral("Переместить"), this,
                       &MainWindow::moveGraphs);
        if (n == 1) {
            menu.addAction(QIcon(QStringLiteral(":/icons/icons/split.png")), QStringLiteral("Разделить"), this,
                           &MainWindow::splitGraph)
                ->setEnabled(false);
        }
        menu.addSeparator();
        menu.addAction(QIcon(QStringLiteral(":/icons/icons/delete.png")), QStringLiteral("Удалить"), this,
                       &MainWindow::removeGraphs)
            ->setEnabled(false);
    }

    // Kept inside the available part of the pointer's screen: above the pointer
    // when it would run past the bottom, to the left when past the right edge.
    QPoint at = QCursor::pos();
    // Taken after every entry is added, so the placement below sees the menu's final size.
    const QSize size = menu.sizeHint();
    // screenAt gives null for a point on no screen; then the primary screen is used, and with
    // neither the pointer position goes to exec unchanged.
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect a = screen->availableGeometry();
        // QRect's bottom is inclusive, so bottom + 1 is the first row outside. With an area of
        // 0..1079, the pointer at y 1000 and a menu 200 high, 1200 > 1080, so the menu opens at y
        // 800.
        if (at.y() + size.height() > a.bottom() + 1)
            at.setY(at.y() - size.height());
        // A menu too wide is pinned against the right edge rather than flipped: with right edge
        // 1919, width 300 and the pointer at x 1800, x becomes 1620.
        if (at.x() + size.width() > a.right() + 1)
            at.setX(a.right() + 1 - size.width());
        // These clamps run last, so the top-left corner stays on the area even when the flip or
        // pin pushed it past the top or left; a menu larger than the area then overhangs right or
        // bottom.
        at.setX(qMax(a.left(), at.x()));
        at.setY(qMax(a.top(), at.y()));
    }
    menu.exec(at);
}

// These three stand behind disabled menu entries and do nothing.
void MainWindow::insertGraph() {}

void MainWindow::removeGraphs() {}

void MainWindow::splitGraph() {}

void MainWindow::showGraphs()
{
    // Read before the hold. The model is given the table's row numbers.
    QVector<int> rows = selectedTableRows();
    holdPlotUpdates();
    model->showGraphs(rows);
    restoreLayoutOrder();
    releasePlotUpdates();
}

void MainWindow::hideGraphs()
{
    QVector<int> rows = selectedTableRows();
    holdPlotUpdates();
    model->hideGraphs(rows);
    restoreLayoutOrder();
    releasePlotUpdates();
}

void MainWindow::showAllGraphs()
{
    holdPlotUpdates();
    model->checkAll();
    restoreLayoutOrder();
    releasePlotUpdates();
}

void MainWindow::hideAllGraphs()
{
    model->uncheckAll();
}

void MainWindow::on_AllOn_pushButton_clicked()
{
    holdPlotUpdates();
    model->checkAll();
    restoreLayoutOrder();
    // Requested while updates are still held, before the release.
    requestReplot();
    releasePlotUpdates();
}

void MainWindow::on_AllOff_pushButton_clicked()
{
    holdPlotUpdates();
    model->uncheckAll();
    requestReplot();
    releasePlotUpdates();
}

void MainWindow::on_Refresh_pushButton_clicked()
{
    holdPlotUpdates();
    restoreLayoutOrder();
    autoRescale();
    // The rescale has just been done, so pendingRescale is cleared, and pendingReplot is set while
    // updates are held.
    pendingRescale = false;
    pendingReplot = true;
    releasePlotUpdates();
}

void MainWindow::setTableWidth()
{
    QTableView *table = ui->tableView;
    table->resizeColumnsToContents();
    // These fixed widths overwrite the fitted ones. The value column takes the multiplier column's
    // fitted width.
    table->setColumnWidth(DataModel::ColIq, 60);
    table->setColumnWidth(DataModel::ColName, 120);
    table->setColumnWidth(DataModel::ColValue, table->columnWidth(DataModel::ColMultiplier));
    // The table is 41 pixels wider than the sum of its columns and keeps its hinted height.
    int width = 41;
    for (int c = 0; c < table->horizontalHeader()->count(); ++c)
        width += table->columnWidth(c);
    table->resize(width, table->sizeHint().height());
}
