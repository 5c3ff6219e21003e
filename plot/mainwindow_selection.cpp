/*
 * Keeps the plot's graph selection, the table's row selection and the graphs' look in step.
 * changeSelection is the hub: after a plot click it maps the selected graphs to table rows (graph
 * i draws model row i) and writes them into the table with signals blocked, and after a table
 * change it reads the selected rows. It then draws every graph dimmed, with the chosen rows lifted
 * onto the "selected" layer, or else in its own colour. Selected graphs draw through a selection
 * decorator whose pen width comes from the line-width box.
 */
#include "plot/mainwindow.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "ui_mainwindow.h"

#include <QHash>
#include <QItemSelection>
#include <QMessageBox>
#include <QSignalBlocker>

#include <qcustomplot.h>

namespace {

// Graphs are moved between these two layers on each selection change, so highlighted ones are
// drawn on a layer of their own.
const QString mainLayer = QStringLiteral("main");
const QString selectedLayer = QStringLiteral("selected");

QPen dimmedPen()
{
    return QPen(QBrush(Qt::gray), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QCPScatterStyle markers(bool on)
{
    return QCPScatterStyle(on ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssNone, 6);
}

// True when either axis of the pair has its line or tick labels selected.
bool pairSelected(QCPAxis *a, QCPAxis *b)
{
    const QCPAxis::SelectableParts parts = QCPAxis::spAxis | QCPAxis::spTickLabels;
    return (a->selectedParts() & parts) || (b->selectedParts() & parts);
}

void selectPair(QCPAxis *a, QCPAxis *b)
{
    a->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
    b->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
}

} // namespace

void MainWindow::selectTableRows(const QVector<int> &rows)
{
    QItemSelectionModel *selection = ui->tableView->selectionModel();
    // Each row spans every column, so the selection is whole rows; an empty list clears it.
    const int lastColumn = model->columnCount() - 1;
    QItemSelection wanted;
    for (int row : rows)
        wanted.select(model->index(row, 0), model->index(row, lastColumn));
    {
        // One step and no second round of changeSelection: the table ends with
        // exactly the rows of the graphs selected in the plot.
        const QSignalBlocker blocker(selection);
        if (rows.size() == 1)
            selection->setCurrentIndex(model->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
        selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The view learns of selection changes through the blocked signals.
    ui->tableView->viewport()->update();
    if (rows.size() == 1)
        ui->tableView->scrollTo(model->index(rows.first(), 0));
}

void MainWindow::changeSelection()
{
    QCustomPlot *plot = ui->customPlot;
    selectAxes();
    QVector<int> rows;
    if (sender() == plot) {
        const QList<QCPGraph *> selected = plot->selectedGraphs();
        if (!selected.isEmpty()) {
            // Graphs past the model's rows are dropped, so rows never exceed the table.
            QHash<QCPGraph *, int> numbers;
            for (int i = 0; i < plot->graphCount(); ++i)
                numbers.insert(plot->graph(i), i);
            for (QCPGraph *g : selected) {
                const auto found = numbers.constFind(g);
                if (found != numbers.constEnd() && found.value() < model->rowCount())
                    rows.append(found.value());
            }
        }
        selectTableRows(rows);
    } else {
        rows = selectedTableRows();
    }

    // The plot's own data selections are cleared first; highlighting then sets a full-range
    // selection on the chosen rows only.
    for (QCPGraph *g : plot->selectedGraphs())
        g->setSelection(QCPDataSelection());
    const bool marked = ui->checkMarkers->isChecked();
    const int count = plot->graphCount();
    for (int i = 0; i < count; ++i) {
        QCPGraph *g = plot->graph(i);
        g->setLayer(mainLayer);
        g->setScatterStyle(markers(false));
        g->setPen(dimmedPen());
    }
    // Highlight on: the chosen rows get a selection over all their points, so the decorator pen
    // draws them, and all others stay dimmed. Example: three graphs with row 1 chosen leave graphs
    // 0 and 2 gray at width 0.5 and graph 1 on the selected layer.
    if (!rows.isEmpty() && ui->checkHighlight->isChecked()) {
        for (int r : rows) {
            if (r < 0 || r >= count)
                continue;
            QCPGraph *g = plot->graph(r);
            g->setLayer(selectedLayer);
            g->setSelection(QCPDataSelection(QCPDataRange(0, g->dataCount())));
            if (marked)
                g->setScatterStyle(markers(true));
        }
    } else {
        // No chosen row, or highlighting off: each graph gets its parameter's colour at width 1.
        const QVector<LogParam *> &params = model->getLogData();
        for (int i = 0; i < count; ++i) {
            QCPGraph *g = plot->graph(i);
            if (i < params.size() && params.at(i))
                g->setPen(QPen(QBrush(params.at(i)->colour), 1, Qt::SolidLine));
            if (marked)
                g->setScatterStyle(markers(true));
        }
    }
    requestReplot();
    showCurrentParameter();
}

void MainWindow::selectAxes()
{
    for (QCPAxis *axis : ui->customPlot->selectedAxes()) {
        QCPAxisRect *rect = axis->axisRect();
        QCPAxis *bottom = rect->axis(QCPAxis::atBottom);
        QCPAxis *top = rect->axis(QCPAxis::atTop);
        QCPAxis *left = rect->axis(QCPAxis::atLeft);
        QCPAxis *right = rect->axis(QCPAxis::atRight);
        // Selecting one axis also selects its opposite; the top-bottom pair is checked first.
        if (pairSelected(top, bottom))
            selectPair(top, bottom);
        else if (pairSelected(left, right))
            selectPair(left, right);
    }
}

void MainWindow::on_checkHighlight_clicked(bool on)
{
    // Runs once right away so the plot follows the new setting before the connection changes.
    changeSelection();
    QItemSelectionModel *selection = ui->tableView->selectionModel();
    // Unique: switching highlighting on twice still runs changeSelection once per change.
    if (on)
        connect(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::changeSelection,
                Qt::UniqueConnection);
    else
        disconnect(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::changeSelection);
}

void MainWindow::on_spinLineWidth_editingFinished()
{
    const int w = ui->spinLineWidth->value();
    // editingFinished also comes on focus loss; an unchanged width does nothing and shows no
    // warning.
    if (w == lastLineWidth)
        return;
    lastLineWidth = w;
    if (w > 1) {
        QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"),
                             QStringLiteral("Не рекомендуется использовать толщину линии больше 1!\n\n"
                                            "Толщина линии отличающаяся от 1, при достаточно\n"
                                            "большом суммарном кол-ве точек выделенных графиков,\n"
                                            "может привести к подвисанию интерфейса..."),
                             QMessageBox::Ok);
    }
    QCustomPlot *plot = ui->customPlot;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *g = plot->graph(i);
        QColor colour = g->pen().color();
        // The colour comes from the old decorator when there is one, since the graph's own pen may
        // be the dimmed gray.
        if (QCPSelectionDecorator *old = g->selectionDecorator())
            colour = old->pen().color();
        auto *decorator = new QCPSelectionDecorator;
        decorator->setPen(QPen(QBrush(colour), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        g->setSelectionDecorator(decorator);
    }
    // The decorator only draws selected graphs, so with none selected there is nothing to redraw.
    if (!plot->selectedGraphs().isEmpty())
        requestReplot();
}
