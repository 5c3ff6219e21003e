/*
 * Drives PlotWindow through the parameter table's context menu, the show and hide slots, the
 * AllOn, AllOff and Refresh buttons, the table's column layout, and the number of replots per user
 * action. Most tests load parameters, stack them onto layers with stack(), select rows with
 * selectRows(), then call slots by name or click named buttons. They then check the enabled flags,
 * the axis rect count and which axis rect each graph's key axis lives on. withContextMenu exists
 * because the showContextMenu call only returns once its menu has closed. A timer started
 * beforehand must therefore find the popup, hand it to the test and close it.
 */
#include "plotwindow.h"
#include "testapp.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

// The table's context menu, the show and hide slots, the three buttons, the
// table's width and the cost of one user action in replots.
class TestTableActions : public QObject
{
    Q_OBJECT
private slots:
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuStaysOnScreen_data();
    void contextMenuStaysOnScreen();
    void menuShowAndHideActOnSelectedRows();
    void allOffKeepsLayersAllOnRestoresThem();
    void refreshRestoresOrderAndRescales();
    void tableWidthFollowsColumns();
    void oneReplotPerUserAction_data();
    void oneReplotPerUserAction();

private:
    // Rows on layer numbers, stacked by Redraw layout.
    void stack(PlotWindow &pw, const QVector<int> &layers);
    void selectRows(PlotWindow &pw, const QVector<int> &rows);
    // Opens the context menu; inspect gets it while it is shown, then it is closed.
    void withContextMenu(PlotWindow &pw, const std::function<void(QMenu *)> &inspect);
    static QStringList describe(QMenu *menu);
};

void TestTableActions::stack(PlotWindow &pw, const QVector<int> &layers)
{
    QVector<LogParam *> list;
    for (int i = 0; i < layers.size(); ++i)
        list.append(ParamFactory::make(QStringLiteral("P%1").arg(i + 1), {double(i), i + 1.0, i + 3.0}));
    pw.load(list);
    // Layers are set after load and take effect only when Redraw layout regroups the graphs onto
    // axis rects.
    for (int i = 0; i < layers.size(); ++i)
        pw.param(i)->layer = layers.at(i);
    pw.child<QAction>("actionRedraw_layout")->trigger();
}

void TestTableActions::selectRows(PlotWindow &pw, const QVector<int> &rows)
{
    auto *table = pw.child<QTableView>("tableView");
    // The selection is cleared first so that exactly the given rows end up selected. An empty list
    // leaves no row selected.
    table->clearSelection();
    for (int r : rows)
        table->selectionModel()->select(pw.model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestTableActions::withContextMenu(PlotWindow &pw, const std::function<void(QMenu *)> &inspect)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    // The flag stops a later tick, fired before the menu has closed, from inspecting it twice.
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        seen = true;
        inspect(menu);
        menu->close();
    });
    poll.start();
    // This blocks in the menu's own event loop, where the poll timer still fires.
    pw.call("showContextMenu", "QPoint", QPoint(5, 5));
    // If no popup ever became active, the call returned without a menu and the test fails here.
    QVERIFY(seen);
}

// Separators become "-", and a disabled action gets " (off)". A submenu is described recursively
// and appended in brackets. For example, an entry "Name" whose submenu holds A and a disabled B
// reads "Name [A, B (off)]".
QStringList TestTableActions::describe(QMenu *menu)
{
    QStringList entries;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        QString entry = a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        if (a->menu())
            entry += QStringLiteral(" [") + describe(a->menu()).join(QStringLiteral(", ")) + QLatin1Char(']');
        entries << entry;
    }
    return entries;
}

// With no selection, the menu ends after the disabled create entry. One selected row adds the show
// and hide submenus, move, a disabled entry only a single row gets, and the disabled remove. Two
// rows drop that single-row entry.
void TestTableActions::contextMenuEntries_data()
{
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<QStringList>("entries");
    const QString hideInactive = QStringLiteral("Скрывать не активные");
    const QString create = QStringLiteral("Создать (off)");
    const QString show = QStringLiteral("Отобразить [Выбранные, Кроме выбранных (off)]");
    const QString hide = QStringLiteral("Скрыть [Выбранные, Кроме выбранных (off)]");
    const QString move = QStringLiteral("Переместить");
    const QString remove = QStringLiteral("Удалить (off)");
    QTest::newRow("none") << QVector<int>{} << QStringList{hideInactive, "-", create};
    QTest::newRow("one") << QVector<int>{1}
                         << QStringList{hideInactive, "-", create, "-", show, hide, move,
                                        QStringLiteral("Разделить (off)"), "-", remove};
    QTest::newRow("two") << QVector<int>{0, 2}
                         << QStringList{hideInactive, "-", create, "-", show, hide, move, "-", remove};
}

void TestTableActions::contextMenuEntries()
{
    QFETCH(QVector<int>, selected);
    QFETCH(QStringList, entries);
    PlotWindow pw;
    pw.load({{1, 2}, {2, 3}, {3, 4}});
    selectRows(pw, selected);
    // The table selection must already have reached the plot as that many selected graphs.
    QCOMPARE(pw.plot()->selectedGraphs().size(), selected.size());
    QStringList seen;
    QStringList icons;
    withContextMenu(pw, [&](QMenu *menu) {
        seen = describe(menu);
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                icons << (a->icon().isNull() ? QStringLiteral("no icon") : QStringLiteral("icon"));
            if (a->menu()) {
                for (QAction *sub : a->menu()->actions())
                    QVERIFY(sub->icon().isNull());
            }
        }
    });
    QCOMPARE(seen, entries);
    QVERIFY(!icons.contains(QStringLiteral("no icon")));
    // The window's own entry survives the menu; the others go with it.
    QCOMPARE(pw.w().hideInactiveAction->parent(), &pw.w());
    // Only the first child menu is checked: either there is none, or it has been hidden.
    QVERIFY(pw.w().findChildren<QMenu *>().isEmpty() || !pw.w().findChildren<QMenu *>().first()->isVisible());
}

void TestTableActions::contextMenuStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("leftOfPointer");
    // Negative coordinates count back from the screen's bottom or right edge. A -5 means 5 px
    // short of it.
    QTest::newRow("middle") << QPoint(200, 100) << false << false;
    QTest::newRow("near the bottom") << QPoint(200, -5) << true << false;
    QTest::newRow("near the right edge") << QPoint(-5, 100) << false << true;
}

void TestTableActions::contextMenuStaysOnScreen()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, above);
    QFETCH(bool, leftOfPointer);
    PlotWindow pw;
    pw.load({{1, 2}, {2, 3}});
    selectRows(pw, {0});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Negative coordinates count from the bottom or right edge.
    QPoint at = pointer;
    if (at.x() < 0)
        at.setX(screen.right() + at.x());
    if (at.y() < 0)
        at.setY(screen.bottom() + at.y());
    QCursor::setPos(at);
    QRect shown;
    withContextMenu(pw, [&](QMenu *menu) { shown = menu->geometry(); });
    // The menu must lie wholly in the available area. Near the bottom it opens above the pointer,
    // and near the right edge to its left. Otherwise its top is exactly at the pointer's y.
    QVERIFY(screen.contains(shown));
    QCOMPARE(shown.bottom() < at.y(), above);
    QCOMPARE(shown.left() < at.x(), leftOfPointer);
    if (!above)
        QCOMPARE(shown.top(), at.y());
}

void TestTableActions::menuShowAndHideActOnSelectedRows()
{
    PlotWindow pw;
    // Rows sit on layers 0, 1, 1 and 2. Hiding rows 1 and 2 empties layer 1, so only two axis
    // rects remain.
    stack(pw, {0, 1, 1, 2});
    selectRows(pw, {1, 2});
    pw.call("hideGraphs");
    QVERIFY(!pw.param(1)->enabled && !pw.param(2)->enabled);
    QVERIFY(pw.param(0)->enabled && pw.param(3)->enabled);
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    pw.call("showGraphs");
    QVERIFY(pw.param(1)->enabled && pw.param(2)->enabled);
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    // After showing, each graph is back on the axis rect whose index equals its parameter's layer.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(pw.plot()->axisRects().indexOf(pw.plot()->graph(row)->keyAxis()->axisRect()), pw.param(row)->layer);

    // These slots act on every row, regardless of the selection.
    pw.call("hideAllGraphs");
    for (int row = 0; row < 4; ++row)
        QVERIFY(!pw.param(row)->enabled);
    pw.call("showAllGraphs");
    for (int row = 0; row < 4; ++row)
        QVERIFY(pw.param(row)->enabled);
    QCOMPARE(pw.plot()->axisRectCount(), 3);
}

void TestTableActions::allOffKeepsLayersAllOnRestoresThem()
{
    PlotWindow pw;
    // Rows sit on layers 0, 1, 2 and 2, so AllOn must rebuild three axis rects. The last one has a
    // legend of two items, for rows 2 and 3.
    stack(pw, {0, 1, 2, 2});
    pw.child<QPushButton>("AllOff_pushButton")->click();
    for (int row = 0; row < 4; ++row)
        QVERIFY(!pw.plot()->graph(row)->visible());
    // Layer numbers and graphs' layers stay; the empty layers are only taken out.
    QCOMPARE(pw.plot()->axisRectCount(), 1);
    QCOMPARE(pw.param(3)->layer, 2);
    QCOMPARE(PlotWindow::legendOf(pw.plot()->axisRect(0))->itemCount(), 0);

    pw.child<QPushButton>("AllOn_pushButton")->click();
    QCOMPARE(pw.plot()->axisRectCount(), 3);
    for (int row = 0; row < 4; ++row) {
        QVERIFY(pw.plot()->graph(row)->visible());
        QCOMPARE(pw.plot()->axisRects().indexOf(pw.plot()->graph(row)->keyAxis()->axisRect()), pw.param(row)->layer);
    }
    QCOMPARE(PlotWindow::legendOf(pw.plot()->axisRect(2))->itemCount(), 2);
    // After the rebuild, the lowest axis rect must carry the time labels again.
    QVERIFY(pw.lowestCarriesTimeLabels());
}

void TestTableActions::refreshRestoresOrderAndRescales()
{
    PlotWindow pw;
    stack(pw, {0, 1});
    pw.child<QCheckBox>("checkAutoscaleX")->setChecked(true);
    pw.child<QCheckBox>("checkAutoscaleY")->setChecked(true);
    // The ranges are first set far off so that the Refresh click must rescale both axes.
    pw.plot()->yAxis->setRange(-50, 50);
    pw.plot()->xAxis->setRange(100, 200);
    pw.child<QPushButton>("Refresh_pushButton")->click();
    QCOMPARE(pw.plot()->axisRectCount(), 2);
    // Row 0 (0 ... 3) alone on the first layer, 2.5 % margins; time 0 ... 2 on every layer.
    QCOMPARE(pw.plot()->yAxis->range().lower, -0.075);
    QCOMPARE(pw.plot()->yAxis->range().upper, 3.075);
    QCOMPARE(pw.plot()->xAxis->range().lower, 0.0);
    // The second layer's bottom axis covers the same time span as the first, 0 to 2.
    QCOMPARE(pw.plot()->axisRect(1)->axis(QCPAxis::atBottom)->range().upper, 2.0);
}

void TestTableActions::tableWidthFollowsColumns()
{
    TestWorkDir work;
    MainWindow w;
    auto *table = w.findChild<QTableView *>(QStringLiteral("tableView"));
    QCOMPARE(table->columnWidth(DataModel::ColIq), 60);
    QCOMPARE(table->columnWidth(DataModel::ColName), 120);
    // The Value and Multiplier columns share one width.
    QCOMPARE(table->columnWidth(DataModel::ColValue), table->columnWidth(DataModel::ColMultiplier));
    int sum = 0;
    for (int c = 0; c < table->horizontalHeader()->count(); ++c)
        sum += table->columnWidth(c);
    QCOMPARE(table->horizontalHeader()->count(), 11);
    // The table is exactly 41 px wider than its 11 columns together, and as high as its size hint.
    QCOMPARE(table->width(), 41 + sum);
    QCOMPARE(table->height(), table->sizeHint().height());
}

void TestTableActions::oneReplotPerUserAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("column-0 click") << "click";
    QTest::newRow("AllOn") << "AllOn";
    QTest::newRow("AllOff") << "AllOff";
    QTest::newRow("Redraw layout") << "Redraw";
    QTest::newRow("multi-select on the plot") << "plotSelect";
}

void TestTableActions::oneReplotPerUserAction()
{
    QFETCH(QString, action);
    PlotWindow pw;
    QVector<int> layers;
    for (int i = 0; i < 50; ++i)
        layers.append(i % 3);
    stack(pw, layers);
    // The window is shown and exposed so that replots really run as they would for a user.
    pw.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&pw.w()));
    auto *table = pw.child<QTableView>("tableView");
    table->setColumnWidth(0, 60);
    // Row 4 is selected for the click case. Parameter 7 is disabled so that AllOn has one graph to
    // bring back.
    table->selectRow(4);
    pw.param(7)->enabled = false;
    // Replots left over from the setup are flushed so the spy counts only those of the action.
    QCoreApplication::processEvents();

    QSignalSpy replots(pw.plot(), &QCustomPlot::afterReplot);
    if (action == QLatin1String("click")) {
        // The real road: a left click in the middle of the selected row's check
        // box, through the view and the delegate.
        const QRect cell = table->visualRect(pw.model()->index(4, 0));
        // The click lands in the middle of row 4's column-0 cell, so it passes through the view
        // and delegate. It must clear the parameter's flag and hide graph 4.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QVERIFY(!pw.param(4)->enabled);
        QVERIFY(!pw.plot()->graph(4)->visible());
    } else if (action == QLatin1String("AllOn")) {
        pw.child<QPushButton>("AllOn_pushButton")->click();
        QVERIFY(pw.param(7)->enabled);
    } else if (action == QLatin1String("AllOff")) {
        pw.child<QPushButton>("AllOff_pushButton")->click();
    } else if (action == QLatin1String("Redraw")) {
        pw.child<QAction>("actionRedraw_layout")->trigger();
    } else {
        for (int i = 0; i < pw.plot()->graphCount(); ++i)
            pw.plot()->graph(i)->setSelection(i == 10 || i == 20 ? QCPDataSelection(QCPDataRange(0, 1))
                                                                 : QCPDataSelection());
        emit pw.plot()->selectionChangedByUser();
        QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
    }
    // Waiting 50 ms lets queued replots land; any extra replot would then raise the count above
    // one.
    QTest::qWait(50);
    QCOMPARE(replots.count(), 1);
}

VORANTIX_TEST_MAIN(TestTableActions)
#include "tst_tableactions.moc"
