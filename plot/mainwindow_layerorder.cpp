#include "plot/mainwindow.h"

#include "data/configentry.h"
#include "data/datamodel.h"
#include "data/logparam.h"
#include "plot/plotlayers.h"
#include "ui_mainwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <qcustomplot.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The rows of the model grouped by layer number. Keyed by the numbers that occur,
// so a view file with a layer number of two billion costs one entry, not a table
// of two billion. A negative number counts as layer 0.
struct LayerTables
{
    std::map<int, QVector<int>> enabledByLayer;
    std::map<int, int> representativeOf;
    QVector<int> disabledRepresentatives;
};

int layerNumberOf(const LogParam *p)
{
    return p ? qMax(0, p->layer) : 0;
}

LayerTables buildLayerTables(const DataModel *model)
{
    LayerTables t;
    const QVector<LogParam *> &params = model->getLogData();
    for (int row = 0; row < params.size(); ++row) {
        const LogParam *p = params.at(row);
        const int k = layerNumberOf(p);
        if (t.representativeOf.emplace(k, row).second && !(p && p->enabled))
            t.disabledRepresentatives.append(row);
        if (p && p->enabled)
            t.enabledByLayer[k].append(row);
    }
    return t;
}

// The rows' view with other layer numbers, for DataModel::setLayout: each row
// keeps its enabled and alternate-axis flags as they are when it is made.
struct ViewRows
{
    std::vector<std::unique_ptr<ConfigEntry>> owned;
    QVector<ConfigEntry *> entries;
};

ViewRows viewWithLayers(const QVector<LogParam *> &params, const QVector<int> &layers)
{
    ViewRows view;
    for (int row = 0; row < params.size(); ++row) {
        const LogParam *p = params.at(row);
        view.owned.emplace_back(new ConfigEntry);
        view.owned.back()->enabled = p ? p->enabled : false;
        view.owned.back()->altAxis = p ? p->altAxis : false;
        view.owned.back()->layer = layers.value(row);
        view.entries.append(view.owned.back().get());
    }
    return view;
}

// The dialog opens at the pointer, kept inside the available part of the
// pointer's screen.
void placeAtPointer(QInputDialog &dialog)
{
    const QSize hint = dialog.sizeHint();
    const int w = qRound(hint.width() / 2.0);
    const int h = qRound(hint.height() / 2.0);
    const QPoint pointer = QCursor::pos();
    QScreen *screen = nullptr;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->geometry().contains(pointer)) {
            screen = s;
            break;
        }
    }
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    int x = pointer.x();
    int y = pointer.y();
    if (screen) {
        const QRect a = screen->availableGeometry();
        if (x < a.left())
            x = a.left();
        else if (x + 2 * w > a.right())
            x = a.right() - 2 * w;
        if (y < a.top())
            y = a.top();
        else if (y + 2 * h > a.bottom())
            y = a.bottom() - 2 * h;
    }
    dialog.setGeometry(x, y, w, h);
}

} // namespace

void MainWindow::holdPlotUpdates()
{
    ++plotHoldDepth;
}

void MainWindow::releasePlotUpdates()
{
    if (plotHoldDepth > 1) {
        --plotHoldDepth;
        return;
    }
    // Still held while rescaling, so a replot that the rescale asks for joins the
    // one below.
    if (pendingRescale) {
        pendingRescale = false;
        autoRescale();
        pendingReplot = true;
    }
    plotHoldDepth = 0;
    if (pendingReplot) {
        pendingReplot = false;
        ui->customPlot->replot(QCustomPlot::rpRefreshHint);
    }
}

void MainWindow::requestReplot()
{
    if (plotHoldDepth > 0)
        pendingReplot = true;
    else
        ui->customPlot->replot(QCustomPlot::rpRefreshHint);
}

void MainWindow::restoreLayoutOrder()
{
    if (model->rowCount() == 0)
        return;
    const LayerTables t = buildLayerTables(model);
    holdPlotUpdates();

    model->uncheckAll();
    for (const auto &entry : t.representativeOf) {
        QVector<int> one{entry.second};
        model->showGraphs(one);
    }
    markLowestLayer();
    for (const auto &entry : t.enabledByLayer) {
        QVector<int> rows = entry.second;
        model->showGraphs(rows);
    }
    if (cursorLine->visible())
        setCursorToKey(cursorKey);
    QVector<int> disabled = t.disabledRepresentatives;
    if (!disabled.isEmpty())
        model->hideGraphs(disabled);

    if (sender() == model && plotHoldDepth == 1) {
        // A check-box edit announces the visibility change first and its own cell
        // right after; that cell's update does the one rescale and replot. Should
        // it not come, the next turn of the event loop does them.
        plotHoldDepth = 0;
        QTimer::singleShot(0, this, [this] {
            if (plotHoldDepth == 0 && (pendingRescale || pendingReplot)) {
                plotHoldDepth = 1;
                releasePlotUpdates();
            }
        });
        return;
    }
    releasePlotUpdates();
}

void MainWindow::moveGraphs()
{
    QCustomPlot *plot = ui->customPlot;
    const LayerTables t = buildLayerTables(model);
    const int c = plot->axisRectCount();
    const QCPRange timeRange = plot->xAxis->range();
    // The rows to move are those selected in the table; the plot's selection is
    // not used, so graphs and layer numbers always move together.
    const QVector<int> rows = selectedTableRows();

    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(0, c);
    dialog.setIntValue(c);
    dialog.setLabelText(QStringLiteral("Введите номер слоя"));
    dialog.setWindowTitle(QStringLiteral("Переместить график"));
    placeAtPointer(dialog);
    if (dialog.exec() != QDialog::Accepted || model->rowCount() == 0)
        return;

    holdPlotUpdates();
    model->uncheckAll();
    for (const auto &entry : t.representativeOf) {
        QVector<int> one{entry.second};
        model->showGraphs(one);
    }

    const int n = dialog.intValue();
    const int v = plot->axisRectCount();
    const QVector<LogParam *> &params = model->getLogData();
    // The graphs take the number their new layer holds. An existing layer's graphs
    // may keep a number from before a deletion, and a new layer's number must be
    // one that no layer holds yet: "Упорядочить" would merge two layers of one
    // number, and a click would bring them back in either order.
    int number = n;
    QCPAxisRect *target = nullptr;
    if (n < v) {
        target = plot->axisRect(n);
        for (int row = 0; row < qMin(params.size(), plot->graphCount()); ++row) {
            if (plot->graph(row)->keyAxis()->axisRect() == target) {
                number = layerNumberOf(params.at(row));
                break;
            }
        }
    } else {
        target = createAxisRect();
        for (const LogParam *p : params)
            number = qMax(number, layerNumberOf(p) + 1);
    }
    for (int row : rows)
        moveGraphToLayer(row, target);

    QVector<int> layers;
    for (const LogParam *p : params)
        layers.append(p ? p->layer : 0);
    for (int row : rows) {
        if (row >= 0 && row < layers.size())
            layers[row] = number;
    }
    ViewRows view = viewWithLayers(params, layers);
    model->setLayout(&view.entries);
    finishLayerChange(v);

    for (const auto &entry : t.enabledByLayer) {
        QVector<int> shown = entry.second;
        model->showGraphs(shown);
    }
    QVector<int> disabled = t.disabledRepresentatives;
    if (!disabled.isEmpty())
        model->hideGraphs(disabled);

    // Value axes fitted to every graph shown again, whatever the autoscale boxes
    // say; the time range stays the one shown before the dialog.
    const bool autoX = ui->checkAutoscaleX->isChecked();
    const bool autoY = ui->checkAutoscaleY->isChecked();
    {
        const QSignalBlocker blockX(ui->checkAutoscaleX);
        const QSignalBlocker blockY(ui->checkAutoscaleY);
        ui->checkAutoscaleX->setChecked(true);
        ui->checkAutoscaleY->setChecked(true);
        autoRescale();
        ui->checkAutoscaleX->setChecked(autoX);
        ui->checkAutoscaleY->setChecked(autoY);
    }
    plot->xAxis->setRange(timeRange);
    pendingRescale = false;
    pendingReplot = true;
    releasePlotUpdates();
}

void MainWindow::on_actionRedraw_layout_triggered()
{
    const QVector<LogParam *> &params = model->getLogData();
    if (params.isEmpty())
        return;
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(params.size()));
    for (const LogParam *p : params)
        numbers.push_back(p ? p->layer : 0);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    QVector<int> positions;
    std::vector<QVector<int>> groups(numbers.size());
    for (int row = 0; row < params.size(); ++row) {
        const LogParam *p = params.at(row);
        const int number = p ? p->layer : 0;
        const int position =
            static_cast<int>(std::lower_bound(numbers.begin(), numbers.end(), number) - numbers.begin());
        positions.append(position);
        groups[static_cast<size_t>(position)].append(row);
    }
    // Taken before the reset, which clears the alternate-axis flags.
    ViewRows view = viewWithLayers(params, positions);

    holdPlotUpdates();
    resetLayout();
    model->setLayout(&view.entries);
    stackGroups(groups);
    restoreLayoutOrder();
    releasePlotUpdates();
}

void MainWindow::stackGroups(const std::vector<QVector<int>> &groups)
{
    QCustomPlot *plot = ui->customPlot;
    for (size_t k = 0; k < groups.size(); ++k) {
        for (int row : groups[k]) {
            QCPAxisRect *target =
                plot->axisRectCount() > static_cast<int>(k) ? plot->axisRect(static_cast<int>(k)) : createAxisRect();
            moveGraphToLayer(row, target);
        }
    }
}

void MainWindow::stackByLayerNumbers()
{
    QCustomPlot *plot = ui->customPlot;
    const QVector<LogParam *> &params = model->getLogData();
    std::map<int, QVector<int>> byNumber;
    for (int row = 0; row < qMin(params.size(), plot->graphCount()); ++row)
        byNumber[layerNumberOf(params.at(row))].append(row);
    if (byNumber.empty())
        return;
    // Numbers from 1 on leave the first layer empty, as a view that names no layer 0 does.
    const size_t emptyFirst = byNumber.begin()->first > 0 ? 1 : 0;
    if (byNumber.size() + emptyFirst < 2)
        return;
    std::vector<QVector<int>> groups(emptyFirst);
    for (const auto &entry : byNumber)
        groups.push_back(entry.second);
    stackGroups(groups);
    // A layer whose graphs are all switched off is taken out, as a click would do.
    for (int row = 0; row < plot->graphCount(); ++row) {
        if (!plot->graph(row)->visible())
            applyLayerRule(row);
    }
    markLowestLayer();
}

void MainWindow::adoptDrawnLayerNumbers()
{
    QCustomPlot *plot = ui->customPlot;
    const QVector<LogParam *> &params = model->getLogData();
    QVector<int> layers;
    for (int row = 0; row < params.size(); ++row) {
        const int drawn =
            row < plot->graphCount() ? plot->axisRects().indexOf(plot->graph(row)->keyAxis()->axisRect()) : -1;
        layers.append(drawn >= 0 ? drawn : (params.at(row) ? params.at(row)->layer : 0));
    }
    ViewRows view = viewWithLayers(params, layers);
    model->setLayout(&view.entries);
}
