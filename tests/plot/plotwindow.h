#ifndef VORANTIX_TESTS_PLOTWINDOW_H
#define VORANTIX_TESTS_PLOTWINDOW_H

// Shared by the plot tests: a main window in a fresh working folder, with
// parameters handed to its model the way the Open action does it.

#include "data/datamodel.h"
#include "data/logparam.h"
#include "paramfactory.h"
#include "plot/mainwindow.h"
#include "testworkdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <qcustomplot.h>

#include <initializer_list>
#include <memory>

class PlotWindow
{
public:
    PlotWindow() : window(new MainWindow) {}

    MainWindow &w() { return *window; }
    DataModel *model() { return window->model; }
    QCustomPlot *plot() { return child<QCustomPlot>("customPlot"); }

    template <class T> T *child(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    // Parameters P1, P2, ... with these samples, through DataModel::setParameters.
    void load(std::initializer_list<QVector<double>> columns, double keyStep = 1.0, double keyOffset = 0.0)
    {
        std::unique_ptr<QVector<LogParam *>> list(ParamFactory::makeHeapList(columns, keyStep, keyOffset));
        window->model->setParameters(list.get());
    }
    void load(QVector<LogParam *> params)
    {
        window->model->setParameters(&params);
    }
    LogParam *param(int row) { return window->model->getLogData().at(row); }

    // Calls a slot of the window by name (the window's slots are private).
    void call(const char *slot) { QVERIFY(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection)); }
    template <class A> void call(const char *slot, const char *type, A arg)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection,
                                          QGenericArgument(type, static_cast<const void *>(&arg))));
    }

    // Enables or disables rows as the context menu does (column 0 announced).
    void show(QVector<int> rows) { window->model->showGraphs(rows); }
    void hide(QVector<int> rows) { window->model->hideGraphs(rows); }

    // Puts the graph of a row onto a layer as a move does: legend, axes, layer number.
    void moveToLayer(int row, QCPAxisRect *layer, int number)
    {
        QCPGraph *g = plot()->graph(row);
        if (QCPLegend *from = legendOf(g->keyAxis()->axisRect()))
            g->removeFromLegend(from);
        if (g->visible())
            g->addToLegend(legendOf(layer));
        g->setKeyAxis(layer->axis(QCPAxis::atBottom));
        g->setValueAxis(layer->axis(QCPAxis::atLeft));
        param(row)->layer = number;
    }

    static QCPLegend *legendOf(QCPAxisRect *layer)
    {
        return qobject_cast<QCPLegend *>(layer->insetLayout()->elementAt(0));
    }

    // Row of a layout element in the plot layout, -1 when it is not there.
    int layoutRow(QCPLayoutElement *element)
    {
        QCPLayoutGrid *grid = plot()->plotLayout();
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (grid->element(r, 0) == element)
                return r;
        }
        return -1;
    }

    // Only the lowest present layer shows time tick labels, and the cursor's end
    // hangs on it.
    bool lowestCarriesTimeLabels()
    {
        const int n = plot()->axisRectCount();
        for (int i = 0; i < n; ++i) {
            if (plot()->axisRect(i)->axis(QCPAxis::atBottom)->tickLabels() != (i == n - 1))
                return false;
        }
        return window->cursorLine->end->axisRect() == plot()->axisRect(n - 1);
    }

private:
    TestWorkDir dir;
    std::unique_ptr<MainWindow> window;
};

#endif
