/*
 * Qt Test suite that builds MainWindow objects and checks what the constructor sets up: the plot,
 * its layers and cursor items, the status labels, splitters, the autosave timer, and the signal
 * connections to the data model and settings. Each test gets a fresh working directory from init,
 * and cleanup drops it. Tests read MainWindow's members directly and find widgets by object name
 * through child. Some state outlives a test: appVersion is process-wide, so the title test must
 * run before any other window exists. Settings values also carry from one test to the next, so
 * tests that depend on a setting write it before building the window.
 */
#include "dialogscript.h"
#include "ownedlist.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testbounds.h"
#include "testworkdir.h"

#include "converter/csdconvert.h"
#include "data/datamodel.h"
#include "data/logparam.h"
#include "data/settings.h"
#include "files/fileoperations.h"
#include "plot/itemdelegate.h"
#include "plot/mainwindow.h"
#include "plot/parsbox.h"
#include "plot/qcplotwidget.h"
#include "plot/sliderbutton.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>
#include <limits>
#include <memory>

// Construction and wiring of the main window: plot set-up, status labels, the
// functions connected in the constructor, titles, the autosave timer and the
// switches' shortcuts.
class TestMainWindowShell : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test slot, so each window constructor starts in a new, empty working
    // directory.
    void init();
    void cleanup();

    // Qt Test runs private slots in declaration order, so this slot must stay first; it needs a
    // process where no MainWindow has been built yet.
    void firstWindowOfTheProcessTakesTheVersionedTitle();
    void laterWindowsKeepTheProgramName();
    void signalsAndSlotsInTheirFixedOrder();
    void membersAfterConstruction();
    void createsTheWorkingFolders();
    void plotLayersInOrderAndBufferedOnceThereAreGraphs();
    void plotLayoutRows();
    void defaultAxesAreTheFirstLayersAxes();
    void cursorItems();
    void statusLabelsInOrder();
    void splittersAndParsBox();
    void autosaveTimer_data();
    void autosaveTimer();
    void pwmComesFromTheSettings();
    void fileStatusShowsAndRetitles_data();
    void fileStatusShowsAndRetitles();
    void fileLabelsFollowTheSettings_data();
    void fileLabelsFollowTheSettings();
    void mirrorKeyRangeOnAnEmptyModelCopiesTheRange();
    void mirrorKeyRangeShowsSamplePositions_data();
    void mirrorKeyRangeShowsSamplePositions();
    void resetScanStartReturnsToBeginAndRunsTheEditReceivers();
    void scanEditDisablesTheRangeWhenItLeavesTheBegin();
    void windowSignalsReachTheModel();
    void pwmEditReachesTheModel();
    void functionKeysToggleTheSwitches_data();
    void functionKeysToggleTheSwitches();

private:
    // findChild searches all descendants by object name and returns null when no child of type T
    // has that name; callers use the result without checking it.
    template <class T>
    T *child(MainWindow &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    // Owns the working directory for one test; createsTheWorkingFolders expects the window's
    // folders to appear under its path.
    std::unique_ptr<TestWorkDir> work;
};

void TestMainWindowShell::init()
{
    work.reset(new TestWorkDir);
}

void TestMainWindowShell::cleanup()
{
    // Deleting it after each test keeps folders a window created from reaching the next test.
    work.reset();
}

// Runs first: no window existed in this process before.
void TestMainWindowShell::firstWindowOfTheProcessTakesTheVersionedTitle()
{
    // appVersion stays empty until the first MainWindow is constructed; the constructor fills it.
    QVERIFY(appVersion.isEmpty());
    MainWindow w;
    // The stored version keeps its CR LF line end; only the title strips it.
    QCOMPARE(appVersion, QStringLiteral("1.1.33\r\n"));
    // The title takes the version without its line end.
    QCOMPARE(w.windowTitle(), QStringLiteral("Vorantix. 1.1.33"));
    // Constructing a window does not show it.
    QVERIFY(!w.isVisible());
}

void TestMainWindowShell::laterWindowsKeepTheProgramName()
{
    // appVersion is already filled by the first test; any window built after that keeps the bare
    // program name as its title.
    MainWindow earlier;
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Vorantix"));
    // Later windows leave the stored version unchanged.
    QCOMPARE(appVersion, QStringLiteral("1.1.33\r\n"));
}

void TestMainWindowShell::signalsAndSlotsInTheirFixedOrder()
{
    // The exact list, in order, of MainWindow's own signals and slots; adding, removing, renaming
    // or reordering any of them, or adding an overload, breaks this comparison.
    const QStringList expected = {
        "valuesChanged",
        "rangeChanged",
        "setDataToPlot",
        "updateDataToPlot",
        "autoRescale",
        "changeRange",
        "changeSelection",
        "restoreLayoutOrder",
        "resetLayout",
        "selectAxes",
        "showContextMenu",
        "insertGraph",
        "removeGraphs",
        "splitGraph",
        "moveGraphs",
        "showGraphs",
        "hideGraphs",
        "showAllGraphs",
        "hideAllGraphs",
        "on_plotMousePress",
        "on_plotMouseMove",
        "on_plotMouseWheel",
        "on_actionOpen_triggered",
        "on_actionSave_triggered",
        "on_actionExportCSD_triggered",
        "on_actionCsdConvertor_triggered",
        "on_actionCreate_dictionary_triggered",
        "on_actionEdit_dictionary_triggered",
        "on_actionSet_dictionary_triggered",
        "on_actionExport_config_triggered",
        "on_actionImport_config_triggered",
        "on_actionReset_layout_triggered",
        "on_actionRedraw_layout_triggered",
        "on_actionExport_layout_triggered",
        "on_actionImport_layout_triggered",
        "on_checkCursor_clicked",
        "on_checkHighlight_clicked",
        "on_actionChange_interval_autosave_triggered",
        "on_spinLineWidth_editingFinished",
        "on_actionAbout_triggered",
        "on_AllOn_pushButton_clicked",
        "on_AllOff_pushButton_clicked",
        "on_Refresh_pushButton_clicked",
        "on_actionCheckUpdate_triggered",
        "CheckUpdate",
        "checkPatchNote",
        "on_actionRunUpdate_triggered",
        "on_actionCheckHistory_triggered",
        "onDownloadError",
        "on_selectTimeLine_currentIndexChanged",
        "on_spinMinimalSize_valueChanged",
        "on_checkPlotMinimalSize_stateChanged",
        "changePlotMinSize"};
    const QMetaObject &meta = MainWindow::staticMetaObject;
    QStringList seen;
    // methodOffset skips the methods inherited from QMainWindow, so only MainWindow's own methods
    // are collected, one entry per overload.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        seen << QString::fromLatin1(meta.method(i).name());
    QCOMPARE(seen, expected);
    // Only the first two entries, valuesChanged and rangeChanged, may be signals.
    QCOMPARE(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodType(), QMetaMethod::Signal);
    // Every method after the two signals must be a private slot.
    for (int i = meta.methodOffset() + 2; i < meta.methodCount(); ++i) {
        QCOMPARE(meta.method(i).methodType(), QMetaMethod::Slot);
        QCOMPARE(meta.method(i).access(), QMetaMethod::Private);
    }
    // indexOfSlot needs the normalized signature; typeName then gives the slot's return type as
    // written in its declaration.
    QCOMPARE(QString::fromLatin1(meta.method(meta.indexOfSlot("checkPatchNote(QString,QUrl)")).typeName()),
             QStringLiteral("checkPatchResult"));
}

void TestMainWindowShell::membersAfterConstruction()
{
    MainWindow w;
    QCOMPARE(w.updateName, QStringLiteral("VorantixS_64"));
    // Parented to the window, so Qt deletes the model and file operations with it.
    QVERIFY(w.model && w.model->parent() == &w);
    QVERIFY(w.fileOps && w.fileOps->parent() == &w);
    // The delegate's parent is the table view, not the window.
    QVERIFY(w.delegate && w.delegate->parent() == child<QTableView>(w, "tableView"));
    QCOMPARE(child<QTableView>(w, "tableView")->model(), w.model);
    QCOMPARE(child<QTableView>(w, "tableView")->itemDelegate(), reinterpret_cast<QAbstractItemDelegate *>(w.delegate));
    QCOMPARE(child<QTableView>(w, "tableView")->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(child<QTableView>(w, "tableView")->contextMenuPolicy(), Qt::CustomContextMenu);
    // The converter is a separate top-level object with no parent and starts hidden, so the
    // window's destruction does not delete it through Qt parenting.
    QVERIFY(w.converter && !w.converter->parent() && !w.converter->isVisible());
    // Cursor key, line width and both saved CRCs start at their zero or default values.
    QCOMPARE(w.cursorKey, 0.0);
    QCOMPARE(w.lastLineWidth, 1);
    QCOMPARE(w.savedConfigCrc, quint16(0));
    QCOMPARE(w.savedLayoutCrc, quint16(0));
    QVERIFY(w.hideInactiveAction->isCheckable());
    QVERIFY(!w.hideInactiveAction->isChecked());
    QCOMPARE(w.hideInactiveAction->text(), QStringLiteral("Скрывать не активные"));
    QVERIFY(!w.hideInactiveAction->icon().isNull());
    QCOMPARE(w.xTitle->text(), QStringLiteral("Время, мсек"));
    QCOMPARE(w.size(), QSize(1600, 900));
    // The plot area widget's keyTarget is the window itself.
    QCOMPARE(child<QCPlotWidget>(w, "scrollAreaWidgetContents_2")->keyTarget, &w);
    // Drag, zoom, multi-select and selecting plottables and axes are all on; no other interaction
    // flag is set.
    QCOMPARE(child<QCustomPlot>(w, "customPlot")->interactions(),
             QCP::Interactions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iMultiSelect | QCP::iSelectPlottables
                               | QCP::iSelectAxes));
    delete w.converter; // released by an accepted close, which this test does not make
    w.converter = nullptr;
}

void TestMainWindowShell::createsTheWorkingFolders()
{
    MainWindow w;
    // Both folders are created during construction, under the directory made by init.
    QVERIFY(QDir(work->path()).exists(QStringLiteral("Dictionaries")));
    QVERIFY(QDir(work->path()).exists(QStringLiteral("Configs")));
}

void TestMainWindowShell::plotLayersInOrderAndBufferedOnceThereAreGraphs()
{
    MainWindow w;
    QCustomPlot *plot = child<QCustomPlot>(w, "customPlot");
    QStringList names;
    for (int i = 0; i < plot->layerCount(); ++i)
        names << plot->layer(i)->name();
    // QCustomPlot draws layers from first to last, so tracers draw above overlay, and overlay
    // above the legend and axes.
    QCOMPARE(names, QStringList({"background", "grid", "main", "selected", "axes", "legend", "overlay", "tracers"}));
    // These three layers change mode once data arrives; the main layer does not.
    const QStringList own = {QStringLiteral("selected"), QStringLiteral("overlay"), QStringLiteral("tracers")};
    // An empty plot draws everything into one buffer.
    for (const QString &name : own)
        QCOMPARE(plot->layer(name)->mode(), QCPLayer::lmLogical);
    // One parameter with three samples.
    OwnedListPtr<LogParam> list(ParamFactory::makeHeapList({{1, 2, 3}}));
    // Loading parameters switches the three layers to lmBuffered, so each one can be replotted
    // without redrawing the others.
    w.model->setParameters(list.get());
    for (const QString &name : own)
        QCOMPARE(plot->layer(name)->mode(), QCPLayer::lmBuffered);
    QCOMPARE(plot->layer(QStringLiteral("main"))->mode(), QCPLayer::lmLogical);
}

void TestMainWindowShell::plotLayoutRows()
{
    MainWindow w;
    QCustomPlot *plot = child<QCustomPlot>(w, "customPlot");
    QCPLayoutGrid *layout = plot->plotLayout();
    // Three rows in one column: the title, the axis rect and the x-axis title.
    QCOMPARE(layout->rowCount(), 3);
    QCOMPARE(layout->columnCount(), 1);
    QCOMPARE(layout->rowSpacing(), 10);
    auto *title = qobject_cast<QCPTextElement *>(layout->element(0, 0));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Точки"));
    QCOMPARE(title->margins(), QMargins(0, 5, 0, 15));
    QCOMPARE(title->textFlags(), int(Qt::AlignCenter));
    // The axis rect sits between the two text elements.
    QCOMPARE(layout->element(1, 0), static_cast<QCPLayoutElement *>(plot->axisRect(0)));
    QCOMPARE(layout->element(2, 0), static_cast<QCPLayoutElement *>(w.xTitle));
    QCOMPARE(w.xTitle->margins(), QMargins(0, 15, 0, 5));
    QCOMPARE(w.xTitle->textFlags(), int(Qt::AlignCenter));
    QCOMPARE(plot->axisRectCount(), 1);
    // The first axis rect carries a dynamic property id of 0.
    QCOMPARE(plot->axisRect(0)->property("id").toInt(), 0);
    // The legend is the first element of the axis rect's inset layout, not a row of the main
    // layout.
    auto *legend = qobject_cast<QCPLegend *>(plot->axisRect(0)->insetLayout()->elementAt(0));
    QVERIFY(legend);
    QVERIFY(legend->visible());
}

void TestMainWindowShell::defaultAxesAreTheFirstLayersAxes()
{
    MainWindow w;
    QCustomPlot *plot = child<QCustomPlot>(w, "customPlot");
    QCPAxisRect *first = plot->axisRect(0);
    // QCustomPlot's default axis pointers are the four axes of the first axis rect.
    QCOMPARE(plot->xAxis, first->axis(QCPAxis::atBottom));
    QCOMPARE(plot->yAxis, first->axis(QCPAxis::atLeft));
    QCOMPARE(plot->xAxis2, first->axis(QCPAxis::atTop));
    QCOMPARE(plot->yAxis2, first->axis(QCPAxis::atRight));
    // Both horizontal axes show tick labels, and both default axes show sub-grids.
    QVERIFY(plot->xAxis->tickLabels());
    QVERIFY(plot->xAxis2->tickLabels());
    QVERIFY(plot->xAxis->grid()->subGridVisible());
    QVERIFY(plot->yAxis->grid()->subGridVisible());
}

void TestMainWindowShell::cursorItems()
{
    MainWindow w;
    QCPItemLine *line = w.cursorLine;
    // The cursor and its labels live on the overlay layer and start hidden.
    QCOMPARE(line->layer()->name(), QStringLiteral("overlay"));
    QVERIFY(!line->visible());
    QVERIFY(!line->clipToAxisRect());
    QCOMPARE(line->pen().color(), QColor(Qt::black));
    QCOMPARE(line->pen().widthF(), 2.0);
    QCOMPARE(line->pen().capStyle(), Qt::SquareCap);
    QCOMPARE(line->pen().joinStyle(), Qt::BevelJoin);
    QCOMPARE(line->pen().dashPattern(), QVector<qreal>({10, 4}));
    // Vertical ends are fractions of the axis rect, so the line spans the rect's height whatever
    // the value range; horizontal ends are plot coordinates on the key axis, so the line follows
    // the cursor key.
    QCOMPARE(line->start->typeY(), QCPItemPosition::ptAxisRectRatio);
    QCOMPARE(line->end->typeY(), QCPItemPosition::ptAxisRectRatio);
    QCOMPARE(line->start->typeX(), QCPItemPosition::ptPlotCoords);
    QCOMPARE(line->end->typeX(), QCPItemPosition::ptPlotCoords);

    // Pairs each cursor label with the line end it hangs from and its offset from that end.
    struct Hung {
        QCPItemText *text;
        QCPItemPosition *anchor;
        double dy;
    };
    // The key label hangs 20 from the line's end and the index label -20 from its start, one on
    // each side of the line.
    for (const Hung &h : {Hung{w.cursorKeyText, line->end, 20}, Hung{w.cursorIndexText, line->start, -20}}) {
        QCOMPARE(h.text->layer()->name(), QStringLiteral("overlay"));
        QVERIFY(!h.text->visible());
        QVERIFY(!h.text->clipToAxisRect());
        QCOMPARE(h.text->position->parentAnchorX(), static_cast<QCPItemAnchor *>(h.anchor));
        QCOMPARE(h.text->position->parentAnchorY(), static_cast<QCPItemAnchor *>(h.anchor));
        // With a parent anchor set, coords is the offset from that anchor, not an absolute
        // position.
        QCOMPARE(h.text->position->coords(), QPointF(0, h.dy));
        QCOMPARE(h.text->textAlignment(), Qt::AlignCenter);
    }
}

void TestMainWindowShell::statusLabelsInOrder()
{
    MainWindow w;
    QStatusBar *bar = w.statusBar();
    QList<QLabel *> labels;
    // findChildren also returns the status bar's internal labels, so only the window's three file
    // labels are kept.
    for (QLabel *l : bar->findChildren<QLabel *>()) {
        if (l == w.logFileLabel || l == w.dictionaryLabel || l == w.configFileLabel)
            labels << l;
    }
    // Each of the three labels must be in the status bar once.
    QCOMPARE(labels.size(), 3);
    for (QLabel *l : labels) {
        QCOMPARE(l->frameShape(), QFrame::StyledPanel);
        QCOMPARE(l->frameShadow(), QFrame::Sunken);
    }
    // Positions only become valid after the window is shown and laid out.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.logFileLabel->x() < w.dictionaryLabel->x());
    QVERIFY(w.dictionaryLabel->x() < w.configFileLabel->x());
    // The labels reach into the right half of the status bar.
    QVERIFY(w.configFileLabel->geometry().right() > bar->width() / 2);
    // Every label starts with its placeholder text until a file is chosen.
    QCOMPARE(w.logFileLabel->text(), QStringLiteral("Лог-файл: Не выбран"));
    QCOMPARE(w.dictionaryLabel->text(), QStringLiteral("Файл словаря: Не выбран"));
    QCOMPARE(w.configFileLabel->text(), QStringLiteral("Файл настроек: Не выбран"));
}

void TestMainWindowShell::splittersAndParsBox()
{
    MainWindow w;
    auto *splitter2 = child<QSplitter>(w, "splitter_2");
    // The second pane of splitter_2 starts collapsed to zero size.
    QCOMPARE(splitter2->sizes().value(1), 0);
    // The grips come from small renditions of the large images, which stay in the
    // resources.
    QCOMPARE(child<QSplitter>(w, "splitter")->styleSheet(),
             QStringLiteral("QSplitter::handle {image: url(:/icons/icons/splitter/handle_v.png);height: 15px;width: 8px;}"));
    QCOMPARE(splitter2->styleSheet(),
             QStringLiteral("QSplitter::handle {image: url(:/icons/icons/splitter/handle_h.png);height: 8px;width: 15px;}"));
    // The handles use small images; QImageReader reads only the header, so the large originals are
    // checked without decoding them.
    QCOMPARE(QImage(QStringLiteral(":/icons/icons/splitter/handle_v.png")).size(), QSize(32, 74));
    QCOMPARE(QImage(QStringLiteral(":/icons/icons/splitter/handle_h.png")).size(), QSize(74, 32));
    QCOMPARE(QImageReader(QStringLiteral(":/icons/icons/handle_v.png")).size(), QSize(348, 800));
    QCOMPARE(QImageReader(QStringLiteral(":/icons/icons/handle_h.png")).size(), QSize(800, 348));
    QWidget *holder = child<QWidget>(w, "widget");
    // parsBox is placed inside the layout of the widget named widget, not added as a floating
    // child.
    QCOMPARE(w.parsBox->parentWidget(), holder);
    QVERIFY(holder->layout()->indexOf(w.parsBox) >= 0);
}

void TestMainWindowShell::autosaveTimer_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("running");
    QTest::newRow("0 minutes: off") << QVariant(0) << false;
    QTest::newRow("5 minutes") << QVariant(5) << true;
    // A stored value that is not a number reads as 0, which turns autosave off.
    QTest::newRow("not a number reads as 0") << QVariant(QStringLiteral("soon")) << false;
}

void TestMainWindowShell::autosaveTimer()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, running);
    // Written before construction because the constructor reads the interval once.
    Settings::instance()->setValue(Settings::IntervalAutosave, stored);
    {
        MainWindow w;
        // A timer id of 0 means no autosave timer was started.
        QCOMPARE(w.autosaveTimerId != 0, running);
    }
    // The window is gone and so is its timer: nothing is left to fire.
    QTest::qWait(10);
}

void TestMainWindowShell::pwmComesFromTheSettings()
{
    // Written before construction; the constructor loads the spin box from this setting.
    Settings::instance()->setValue(Settings::Pwm, 250);
    MainWindow w;
    QCOMPARE(child<QSpinBox>(w, "spinPWM")->value(), 250);
}

void TestMainWindowShell::fileStatusShowsAndRetitles_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // The title becomes the text after the prefix, reduced to a file name, then a dash and the
    // version without its line end.
    QTest::newRow("opened") << QStringLiteral("Файл открыт: C:/logs/run1.csv")
                            << QStringLiteral("run1.csv - 1.1.33");
    // With nothing after the prefix, the title starts with the dash.
    QTest::newRow("prefix alone") << QStringLiteral("Файл открыт: ") << QStringLiteral(" - 1.1.33");
    // The prefix may appear anywhere in the message; the text after it is taken, and the path is
    // cut down to the file name, spaces kept.
    QTest::newRow("prefix inside") << QStringLiteral("Лог: Файл открыт: /data/a b.dat")
                                   << QStringLiteral("a b.dat - 1.1.33");
    // Messages without the exact, case-sensitive prefix leave the title as the program name.
    QTest::newRow("other message") << QStringLiteral("Конфиг сохранен") << QStringLiteral("Vorantix");
    QTest::newRow("case matters") << QStringLiteral("файл открыт: x.csv") << QStringLiteral("Vorantix");
}

void TestMainWindowShell::fileStatusShowsAndRetitles()
{
    QFETCH(QString, message);
    QFETCH(QString, title);
    MainWindow w;
    // The second argument, 1, comes with the status; the test below shows the window ignores it as
    // a timeout.
    emit w.fileOps->newStatus(message, 1);
    QCOMPARE(w.statusBar()->currentMessage(), message);
    QCOMPARE(w.windowTitle(), title);
    // No control character from the stored version's line end may reach the title.
    for (const QChar c : w.windowTitle())
        QVERIFY2(c.category() != QChar::Other_Control, qPrintable(w.windowTitle()));
    // Shown for 5000 ms, not for the 1 ms that came with it.
    QTest::qWait(50);
    QCOMPARE(w.statusBar()->currentMessage(), message);
}

void TestMainWindowShell::fileLabelsFollowTheSettings_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("label");
    // The log label shows the whole path, while config and dictionary labels show only the file
    // name; an empty path shows the placeholder.
    QTest::newRow("log file, whole path") << int(Settings::LastFile) << QStringLiteral("D:/logs/run 1.csv")
                                          << QStringLiteral("Лог-файл: D:/logs/run 1.csv");
    QTest::newRow("log file, empty") << int(Settings::LastFile) << QString() << QStringLiteral("Лог-файл: Не выбран");
    QTest::newRow("config, file name") << int(Settings::LastConfig) << QStringLiteral("D:/cfg/a.csv")
                                       << QStringLiteral("Файл настроек: a.csv");
    QTest::newRow("config, empty") << int(Settings::LastConfig) << QString()
                                   << QStringLiteral("Файл настроек: Не выбран");
    QTest::newRow("dictionary, file name") << int(Settings::LastDictionary) << QStringLiteral("/home/u/Словарь.txt")
                                           << QStringLiteral("Файл словаря: Словарь.txt");
    QTest::newRow("dictionary, empty") << int(Settings::LastDictionary) << QString()
                                       << QStringLiteral("Файл словаря: Не выбран");
}

void TestMainWindowShell::fileLabelsFollowTheSettings()
{
    QFETCH(int, key);
    QFETCH(QString, path);
    QFETCH(QString, label);
    MainWindow w;
    // The table's delegate warns about each dictionary file that does not open.
    DialogScript script;
    // Two message boxes are scripted for the dictionary key, one for each of the two values
    // written below.
    if (key == Settings::LastDictionary)
        script.messageBox().messageBox();
    // Writing another value first means the label is seen updating from a different value, not
    // keeping what an earlier test left.
    Settings::instance()->setValue(key, QStringLiteral("/somewhere/else.txt"));
    Settings::instance()->setValue(key, path);
    // Picks the label that belongs to the setting under test.
    QLabel *target = key == Settings::LastFile ? w.logFileLabel
                     : key == Settings::LastConfig ? w.configFileLabel
                                                   : w.dictionaryLabel;
    QCOMPARE(target->text(), label);
}

void TestMainWindowShell::mirrorKeyRangeOnAnEmptyModelCopiesTheRange()
{
    MainWindow w;
    QCustomPlot *plot = child<QCustomPlot>(w, "customPlot");
    // With no data loaded, the top axis copies the bottom axis's range exactly.
    plot->xAxis->setRange(3, 7);
    QCOMPARE(plot->xAxis2->range().lower, 3.0);
    QCOMPARE(plot->xAxis2->range().upper, 7.0);
}

void TestMainWindowShell::mirrorKeyRangeShowsSamplePositions_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The top axis shows (time - keyOffset) / keyStep for a range of 100 to 300: with offset 100
    // and step 2 that is (100-100)/2 = 0 to (300-100)/2 = 100; with offset 0 and step 0.5 it is
    // 200 to 600.
    QTest::newRow("offset 100, step 2") << 2.0 << 100.0 << 0.0 << 100.0;
    QTest::newRow("step 0.5") << 0.5 << 0.0 << 200.0 << 600.0;
    // Mended: these would give an infinite or NaN top axis; the time range is copied instead.
    QTest::newRow("zero step copies") << 0.0 << 100.0 << 100.0 << 300.0;
    QTest::newRow("NaN step copies") << nan << 0.0 << 100.0 << 300.0;
    QTest::newRow("infinite step copies") << inf << 0.0 << 100.0 << 300.0;
}

void TestMainWindowShell::mirrorKeyRangeShowsSamplePositions()
{
    QFETCH(double, step);
    QFETCH(double, offset);
    QFETCH(double, lower);
    QFETCH(double, upper);
    MainWindow w;
    OwnedListPtr<LogParam> list(ParamFactory::makeHeapList({{1, 2, 3, 4}, {5, 6, 7, 8}}, 1.0, 0.0));
    w.model->setParameters(list.get());
    // Only the first parameter's step and offset are changed, and they decide the top axis's
    // range.
    w.model->getLogData().first()->keyStep = step;
    w.model->getLogData().first()->keyOffset = offset;
    QCustomPlot *plot = child<QCustomPlot>(w, "customPlot");
    // Setting the bottom range makes the window recompute the top axis.
    plot->xAxis->setRange(100, 300);
    QCOMPARE(plot->xAxis2->range().lower, lower);
    QCOMPARE(plot->xAxis2->range().upper, upper);
}

void TestMainWindowShell::resetScanStartReturnsToBeginAndRunsTheEditReceivers()
{
    MainWindow w;
    QVector<double> samples;
    // One parameter with 100 samples, values 0 to 99.
    for (int i = 0; i < 100; ++i)
        samples << i;
    OwnedListPtr<LogParam> list(ParamFactory::makeHeapList({samples}));
    w.model->setParameters(list.get());
    auto *begin = child<QSpinBox>(w, "spinBegin");
    auto *end = child<QSpinBox>(w, "spinEnd");
    auto *scan = child<QSpinBox>(w, "spinScan");
    // Raises the maximum so a scan of 40 is accepted whatever limit the form set.
    scan->setMaximum(99);
    begin->setValue(10);
    scan->setValue(40);
    // Both range boxes start disabled so the test can see the reset enable them again.
    begin->setEnabled(false);
    end->setEnabled(false);
    QSignalSpy edits(scan, &QAbstractSpinBox::editingFinished);

    QTest::mouseClick(child<QPushButton>(w, "btnResetScan"), Qt::LeftButton);

    // The reset sets the scan back to the begin value, 10.
    QCOMPARE(scan->value(), 10);
    // The reset emits editingFinished exactly once, so every receiver of a manual edit runs once.
    QCOMPARE(edits.count(), 1);
    QCOMPARE(w.model->getLogData().first()->scan, 10); // DataModel::scanChanged ran
    QVERIFY(begin->isEnabled());
    QVERIFY(end->isEnabled());
}

void TestMainWindowShell::scanEditDisablesTheRangeWhenItLeavesTheBegin()
{
    MainWindow w;
    auto *begin = child<QSpinBox>(w, "spinBegin");
    auto *end = child<QSpinBox>(w, "spinEnd");
    auto *scan = child<QSpinBox>(w, "spinScan");
    // A scan different from begin disables both range boxes; a scan equal to begin enables them
    // again.
    begin->setValue(5);
    scan->setValue(7);
    emit scan->editingFinished();
    QVERIFY(!begin->isEnabled());
    QVERIFY(!end->isEnabled());
    scan->setValue(5);
    emit scan->editingFinished();
    QVERIFY(begin->isEnabled());
    QVERIFY(end->isEnabled());
}

void TestMainWindowShell::windowSignalsReachTheModel()
{
    MainWindow w;
    QVector<double> samples;
    for (int i = 0; i < 50; ++i)
        samples << i;
    // Two parameters of 50 samples each, so values and ranges must reach more than the first one.
    OwnedListPtr<LogParam> list(ParamFactory::makeHeapList({samples, samples}));
    w.model->setParameters(list.get());
    QVector<double> values = {1.5, -2.25};
    // Value i of the vector goes to parameter i.
    emit w.valuesChanged(values);
    QCOMPARE(w.model->getValue(0), 1.5);
    QCOMPARE(w.model->getValue(1), -2.25);

    // The arguments are begin, end and scan; the second parameter is checked to show they reach
    // every parameter, not only the first.
    emit w.rangeChanged(5, 20, 8);
    const LogParam *p = w.model->getLogData().at(1);
    QCOMPARE(p->begin, 5);
    QCOMPARE(p->end, 20);
    QCOMPARE(p->scan, 8);
}

void TestMainWindowShell::pwmEditReachesTheModel()
{
    MainWindow w;
    OwnedListPtr<LogParam> list(ParamFactory::makeHeapList({{1, 2, 3}}));
    w.model->setParameters(list.get());
    auto *pwm = child<QSpinBox>(w, "spinPWM");
    pwm->setValue(500);
    emit pwm->editingFinished();
    // A PWM of 500 gives the first parameter a key step of 2.0, and the value is also saved in the
    // settings.
    QCOMPARE(w.model->getLogData().first()->keyStep, 2.0);
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 500);
}

void TestMainWindowShell::functionKeysToggleTheSwitches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    // F4 to F9 each toggle one named switch.
    QTest::newRow("F4") << "checkHighlight" << int(Qt::Key_F4);
    QTest::newRow("F5") << "checkAutoscaleX" << int(Qt::Key_F5);
    QTest::newRow("F6") << "checkAutoscaleY" << int(Qt::Key_F6);
    QTest::newRow("F7") << "checkCursor" << int(Qt::Key_F7);
    QTest::newRow("F8") << "checkMarkers" << int(Qt::Key_F8);
    QTest::newRow("F9") << "checkPlotMinimalSize" << int(Qt::Key_F9);
}

void TestMainWindowShell::functionKeysToggleTheSwitches()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    MainWindow w;
    w.show();
    // Shortcuts are only delivered to the active window, so the test waits until the window is
    // active.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *button = w.findChild<SliderButton *>(name);
    const bool before = button->isChecked();
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    // Pressed anywhere in the window, here on the table.
    QTest::keyClick(child<QTableView>(w, "tableView"), Qt::Key(key));

    // Waits up to TestBounds::answerMs for the click, since the key is handled through the event
    // loop.
    QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, TestBounds::answerMs);
    QCOMPARE(button->isChecked(), !before);
    // The clicked signal carries the new checked state, the opposite of the state before the key.
    QCOMPARE(clicks.first().first().toBool(), !before);
    w.close();
}

VORANTIX_TEST_MAIN(TestMainWindowShell)
#include "tst_mainwindow_shell.moc"
