/*
 * Pins the main window's form as other code reaches it: object names and classes, texts, action
 * icons and shortcuts, switch defaults, input ranges, tool tips, menus and the widget tree. A
 * single MainWindow is built in initTestCase inside a TestWorkDir and shared by every slot. Any
 * slot that changes a widget must therefore put it back, or later slots would see the change. The
 * data-driven slots list expected values in their _data tables, and lookups go through child<T>,
 * which returns null for a wrong name or type. Each lookup is verified before use so that a
 * missing object fails with its name.
 */
#include "iconrenditions.h"
#include "testapp.h"
#include "testworkdir.h"

#include "plot/mainwindow.h"
#include "plot/sliderbutton.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

#include <climits>
#include <memory>

// The main window's form as the other parts reach it: objects by name and class,
// texts, shortcuts, ranges, initial states, tool tips and menus.
class TestMainWindowForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void objectsByNameAndClass_data();
    void objectsByNameAndClass();
    void actions_data();
    void actions();
    void switches_data();
    void switches();
    void pointRangeBoxesAcceptOnly0To99UntilDataIsLoaded_data();
    void pointRangeBoxesAcceptOnly0To99UntilDataIsLoaded();
    void otherInputs();
    void toolTips_data();
    void toolTips();
    void noOtherWidgetHasAToolTip();
    void menuBarOrder();
    void menuEntries_data();
    void menuEntries();
    void exportSubmenu();
    void layoutTree();

private:
    // findChild searches all descendants of the window, not only direct children. It returns null
    // when no object has the name or the object is not a T.
    template <class T>
    T *child(const QString &name)
    {
        return window->findChild<T *>(name);
    }
    // Declared before window, so the member destructors would also delete the window first.
    // cleanupTestCase keeps the same order explicitly.
    std::unique_ptr<TestWorkDir> work;
    std::unique_ptr<MainWindow> window;
};

void TestMainWindowForm::initTestCase()
{
    // The work directory exists before the window is constructed, so whatever the window reads or
    // writes at start-up happens inside it.
    work.reset(new TestWorkDir);
    window.reset(new MainWindow);
}

void TestMainWindowForm::cleanupTestCase()
{
    window.reset();
    work.reset();
}

void TestMainWindowForm::objectsByNameAndClass_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    // Rows carrying this marker skip the text comparison. An empty QString is different: it
    // asserts that the text is empty.
    const QString none = QStringLiteral("\x01");
    auto row = [&](const char *name, const char *cls, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << text;
    };
    row("AllOn_pushButton", "QPushButton", QStringLiteral("Вкл все"));
    row("AllOff_pushButton", "QPushButton", QStringLiteral("Выкл все"));
    row("Refresh_pushButton", "QPushButton", QStringLiteral("Refresh"));
    row("label", "QLabel", QStringLiteral("Отображаемый диапазон точек"));
    row("spinBegin", "QSpinBox", none);
    row("label_2", "QLabel", QStringLiteral("-"));
    row("spinEnd", "QSpinBox", none);
    row("maxEndPointRange", "QLabel", QStringLiteral("(Макс. 0)"));
    // btnShowAll and btnResetScan are icon-only buttons, so their text must be empty, not merely
    // unchecked.
    row("btnShowAll", "QPushButton", QString());
    row("label_3", "QLabel", QStringLiteral("Точка начала развертки"));
    row("spinScan", "QSpinBox", none);
    row("btnResetScan", "QPushButton", QString());
    row("label_4", "QLabel", QStringLiteral("Точек/сек"));
    row("spinPWM", "QSpinBox", none);
    row("selectTimeLine", "QComboBox", none);
    row("timeEdit", "QTimeEdit", none);
    row("label_5", "QLabel", QStringLiteral("Толщина линии выбр. графиков"));
    row("spinLineWidth", "QSpinBox", none);
    // The SliderButton texts name their shortcut key, and switches checks that the key matches.
    row("checkHighlight", "SliderButton", QStringLiteral("Выделение выбр. графиков (F4)"));
    row("label_6", "QLabel", QStringLiteral("Автомасштаб : "));
    row("checkAutoscaleX", "SliderButton", QStringLiteral("X (F5)"));
    row("checkAutoscaleY", "SliderButton", QStringLiteral("Y (F6)"));
    row("checkCursor", "SliderButton", QStringLiteral("Сканер (F7)"));
    row("checkMarkers", "SliderButton", QStringLiteral("Маркеры (F8)"));
    row("checkPlotMinimalSize", "SliderButton", QStringLiteral("Мин. размер графиков (F9)"));
    row("spinMinimalSize", "QSpinBox", none);
    row("centralwidget", "QWidget", none);
    row("groupBox_2", "QGroupBox", none);
    row("scrollArea", "QScrollArea", none);
    row("scrollAreaWidgetContents", "QWidget", none);
    row("splitter", "QSplitter", none);
    row("frame", "QFrame", none);
    row("splitter_2", "QSplitter", none);
    row("tableFrame", "QFrame", none);
    row("tableView", "QTableView", none);
    row("pbFrame", "QFrame", none);
    row("widget", "QWidget", none);
    row("plotFrame", "QFrame", none);
    row("scrollArea_2", "QScrollArea", none);
    row("scrollAreaWidgetContents_2", "QCPlotWidget", none);
    row("customPlot", "QCustomPlot", none);
    row("statusbar", "QStatusBar", none);
    row("menubar", "QMenuBar", none);
}

// The object is found as a plain QObject, so a wrong class fails the className comparison with the
// actual name rather than returning null. The comparison uses the exact most-derived class, so a
// subclass would not match its base's name.
void TestMainWindowForm::objectsByNameAndClass()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QObject *object = child<QObject>(name);
    QVERIFY2(object, qPrintable(name));
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // property("text") on an object without that property gives an invalid variant, which converts
    // to an empty string.
    if (text != QStringLiteral("\x01"))
        QCOMPARE(object->property("text").toString(), text);
}

void TestMainWindowForm::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("shortcut");
    // An empty icon name means the action must have no icon. The shortcut defaults to empty, which
    // builds an empty QKeySequence.
    auto row = [](const char *name, const QString &text, const char *icon, const char *shortcut = "") {
        QTest::newRow(name) << QString::fromLatin1(name) << text << QString::fromLatin1(icon)
                            << QString::fromLatin1(shortcut);
    };
    row("actionOpen", QStringLiteral("Открыть"), "open", "Ctrl+O");
    row("actionSave", QStringLiteral("Сохранить"), "save", "Ctrl+S");
    row("actionSet_dictionary", QStringLiteral("Выбрать и применить"), "hand");
    row("actionImport_config", QStringLiteral("Импортировать"), "download");
    row("actionExport_config", QStringLiteral("Экспортировать"), "upload");
    row("actionCreate_dictionary", QStringLiteral("Создать новый"), "create");
    row("actionEdit_dictionary", QStringLiteral("Редактировать"), "edit");
    row("actionChange_interval_autosave", QStringLiteral("Изменить интервал автосохранения"), "hourglass");
    row("actionAbout", QStringLiteral("О программе"), "info");
    row("actionCheckUpdate", QStringLiteral("Проверить обновление"), "undo");
    row("actionRunUpdate", QStringLiteral("Обновить"), "download");
    row("actionImport_layout", QStringLiteral("Импортировать"), "download");
    row("actionExport_layout", QStringLiteral("Экспортировать"), "upload");
    row("actionReset_layout", QStringLiteral("Сбросить"), "undo");
    row("actionRedraw_layout", QStringLiteral("Упорядочить"), "sort");
    row("actionCheckHistory", QStringLiteral("История обновлений"), "history");
    row("actionExportCSD", QStringLiteral(".csd"), "");
    row("actionCsdConvertor", QStringLiteral("Конвертор csd"), "");
}

void TestMainWindowForm::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QString, shortcut);
    auto *action = child<QAction>(name);
    QVERIFY2(action, qPrintable(name));
    // Actions must be owned by the window itself, not by a menu.
    QCOMPARE(action->parent(), window.get());
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // The icon must be null exactly when no icon name is given. For example, actionExportCSD with
    // "" must have a null icon, and actionOpen with "open" must not.
    QCOMPARE(action->icon().isNull(), icon.isEmpty());
    if (!icon.isEmpty()) {
        // The icon is the resource of that name, from its small renditions: the
        // same pixels at each size, and the large image is not decoded for it.
        const QString mismatch = IconRenditions::mismatchAtAnySize(action->icon(), icon);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // An 800 by 800 size among the available sizes would mean the large image was loaded into
        // the icon.
        QVERIFY(!action->icon().availableSizes().contains(QSize(800, 800)));
    }
}

// The shortcuts run F4 to F9 in form order. Highlight and both autoscale switches start on, and
// the other three start off.
void TestMainWindowForm::switches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("on");
    QTest::newRow("checkHighlight") << "checkHighlight" << "F4" << true;
    QTest::newRow("checkAutoscaleX") << "checkAutoscaleX" << "F5" << true;
    QTest::newRow("checkAutoscaleY") << "checkAutoscaleY" << "F6" << true;
    QTest::newRow("checkCursor") << "checkCursor" << "F7" << false;
    QTest::newRow("checkMarkers") << "checkMarkers" << "F8" << false;
    QTest::newRow("checkPlotMinimalSize") << "checkPlotMinimalSize" << "F9" << false;
}

void TestMainWindowForm::switches()
{
    QFETCH(QString, name);
    QFETCH(QString, shortcut);
    QFETCH(bool, on);
    auto *button = child<SliderButton>(name);
    QVERIFY(button);
    QCOMPARE(button->shortcut(), QKeySequence(shortcut));
    QCOMPARE(button->isChecked(), on);
    QVERIFY(button->isCheckable());
    // All switches sit directly in the control strip's contents widget.
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("scrollAreaWidgetContents"));
}

// Until data is loaded, the three point boxes accept 0 to 99.
void TestMainWindowForm::pointRangeBoxesAcceptOnly0To99UntilDataIsLoaded_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spinBegin") << "spinBegin";
    QTest::newRow("spinEnd") << "spinEnd";
    QTest::newRow("spinScan") << "spinScan";
}

void TestMainWindowForm::pointRangeBoxesAcceptOnly0To99UntilDataIsLoaded()
{
    QFETCH(QString, name);
    auto *box = child<QSpinBox>(name);
    QVERIFY(box);
    QCOMPARE(box->minimum(), 0);
    QCOMPARE(box->maximum(), 99);
    QCOMPARE(box->minimumWidth(), 60);
    QCOMPARE(box->maximumWidth(), 60);
    QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(box->alignment(), Qt::AlignCenter);
    // 150 is clamped to the maximum of 99. The value is then set back to 0 because the window is
    // shared with later slots.
    box->setValue(150);
    QCOMPARE(box->value(), 99);
    box->setValue(0);
}

// spinPWM is unbounded above up to INT_MAX. Line width allows 1 to 10 and starts at 1. The
// minimal-size box starts disabled at 250, the value the plot takes once the switch is turned on.
void TestMainWindowForm::otherInputs()
{
    auto *pwm = child<QSpinBox>(QStringLiteral("spinPWM"));
    QCOMPARE(pwm->minimum(), 0);
    QCOMPARE(pwm->maximum(), INT_MAX);
    QCOMPARE(pwm->suffix(), QString());
    QCOMPARE(pwm->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(pwm->value(), 1000); // the "PWM" setting's default

    auto *width = child<QSpinBox>(QStringLiteral("spinLineWidth"));
    QCOMPARE(width->minimum(), 1);
    QCOMPARE(width->maximum(), 10);
    QCOMPARE(width->value(), 1);

    auto *minimal = child<QSpinBox>(QStringLiteral("spinMinimalSize"));
    QVERIFY(!minimal->isEnabled());
    QCOMPARE(minimal->maximum(), 99999);
    QCOMPARE(minimal->value(), 250);

    // The time edit is display-only: disabled, read-only, with no buttons and no keyboard
    // tracking. It shows the date and time to milliseconds.
    auto *time = child<QTimeEdit>(QStringLiteral("timeEdit"));
    QVERIFY(!time->isEnabled());
    QVERIFY(time->isReadOnly());
    QVERIFY(!time->keyboardTracking());
    QCOMPARE(time->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(time->displayFormat(), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));

    // The time-line selector starts with a single "None" entry and widens itself to fit its
    // contents.
    auto *timeLine = child<QComboBox>(QStringLiteral("selectTimeLine"));
    QCOMPARE(timeLine->count(), 1);
    QCOMPARE(timeLine->itemText(0), QStringLiteral("None"));
    QCOMPARE(timeLine->sizeAdjustPolicy(), QComboBox::AdjustToContents);

    // Both reset buttons are flat with a 20 by 20 icon and no text, matching the empty texts
    // expected in objectsByNameAndClass.
    for (const char *flat : {"btnShowAll", "btnResetScan"}) {
        auto *button = child<QPushButton>(QString::fromLatin1(flat));
        QVERIFY(button->isFlat());
        QCOMPARE(button->iconSize(), QSize(20, 20));
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(child<QLabel>(QStringLiteral("label_4"))->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
}

// Tips are compared verbatim as rich-text strings, so any change in markup, spacing or wording
// fails the row.
void TestMainWindowForm::toolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("AllOn_pushButton") << QStringLiteral("AllOn_pushButton") << QStringLiteral("<html><p><b>Включить все элементы</b></p><head/><body><p>Включить отображение на графике всех элементов таблицы</p></body></html>");
    QTest::newRow("AllOff_pushButton") << QStringLiteral("AllOff_pushButton") << QStringLiteral("<html><p><b>Выключить все элементы</b></p><head/><body><p>Выключить отображение на графике всех элементов таблицы</p></body></html>");
    QTest::newRow("Refresh_pushButton") << QStringLiteral("Refresh_pushButton") << QStringLiteral("<html><b><p>Обновить график</p></b><head/><body><p>Обновить график, вернув его к исходному масштабированию, учитывая настройки автомасштабирования</p></body></html>");
    QTest::newRow("label") << QStringLiteral("label") << QStringLiteral("<html><p><b>Отображаемый диапазон точек</b></p><head/><body><p>Возможность задать диапазон точек, по которым будет построен график</p></body></html>");
    QTest::newRow("spinBegin") << QStringLiteral("spinBegin") << QStringLiteral("<html><p><b>Начальная точка диапазона</b></p><head/><body><p>Начальная точка, с которой начнётся построение графика</p></body></html>");
    QTest::newRow("spinEnd") << QStringLiteral("spinEnd") << QStringLiteral("<html><p><b>Конечная точка диапазона</b></p><head/><body><p>Конечная точка, на которой закончится построение графика</p></body></html>");
    QTest::newRow("btnShowAll") << QStringLiteral("btnShowAll") << QStringLiteral("<html><p><b>Сбросить диапазон точек</b></p><head/><body><p>Сбросить диапазон точек к исходным значениям</p></body></html>");
    QTest::newRow("label_3") << QStringLiteral("label_3") << QStringLiteral("<html><p><b>Точка начала развертки</b></p><head/><body><p>Возможность задать точку, с которой начнёт строится график</p></body></html>");
    QTest::newRow("btnResetScan") << QStringLiteral("btnResetScan") << QStringLiteral("<html><p><b>Сбросить начала развертки</b></p><head/><body><p>Сбросить начало развертки к нулевой точке</p></body></html>");
    QTest::newRow("selectTimeLine") << QStringLiteral("selectTimeLine") << QStringLiteral("<html><p><b>Выбор временной линии</b></p><head/><body><p>Выберите элемент таблицы с датой и временем.</p><p>При включенном режиме <b>Сканер</b> выбранная дата и время автоматически обновятся в соответствии с текущим положением Сканера на графике.</p></body></html>");
    QTest::newRow("checkHighlight") << QStringLiteral("checkHighlight") << QStringLiteral("<html><p><b>Выделение выбранных графиков</b></p><head/><body><p>При включенной настройке выбранные графики сохраняют свой цвет, пока остальные меняют его на серый.</p><p>Выбрать график(-и) можно как через клик на поле графиков, так и выбрав в таблице элементов.</p><p>Если включены Маркеры (F8), то они отображаются только для выбранных графиков</p></body></html>");
    QTest::newRow("label_6") << QStringLiteral("label_6") << QStringLiteral("<html><p><b>Автомасштабирование</b></p><head/><body><p>Настройка автоматического масштабирования графика по ширине и высоте во время обновления графика или загрузки файла с логами</p></body></html>");
    QTest::newRow("checkAutoscaleX") << QStringLiteral("checkAutoscaleX") << QStringLiteral("<html><p><b>Автомасштаб по оси X</b></p><head/><body><p>Настройка автоматического масштабирования графика по ширине во время обновления графика или загрузки файла с логами</p></body></html>");
    QTest::newRow("checkAutoscaleY") << QStringLiteral("checkAutoscaleY") << QStringLiteral("<html><p><b>Автомасштаб по оси Y</b></p><head/><body><p>Настройка автоматического масштабирования графика по высоте во время обновления графика или загрузки файла с логами</p></body></html>");
    QTest::newRow("checkCursor") << QStringLiteral("checkCursor") << QStringLiteral("<html><p><b>Отображение сканера</b></p><head/><body><p>Включить или выключить отображение сканера, считывающего значения элементов таблицы по времени.</p><p>Результаты считывания выводятся в таблице.</p><p>Сканер управляется курсором при зажатии ПКМ</p></body></html>");
    QTest::newRow("checkMarkers") << QStringLiteral("checkMarkers") << QStringLiteral("<html><p><b>Отображение маркеров</b></p><head/><body><p>Включить или выключить отображение точек логов на графике в виде маркеров</p></body></html>");
    // spinScan carries the same tip as its label, label_3.
    QTest::newRow("spinScan") << QStringLiteral("spinScan") << QStringLiteral("<html><p><b>Точка начала развертки</b></p><head/><body><p>Возможность задать точку, с которой начнёт строится график</p></body></html>");
}

void TestMainWindowForm::toolTips()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    auto *widget = child<QWidget>(name);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), tip);
}

// This list must hold the same names as toolTips_data. findChildren walks every descendant,
// including widgets with an empty objectName, so a tip anywhere else fails with that widget's
// name. checkPlotMinimalSize, for example, is absent and must have no tip.
void TestMainWindowForm::noOtherWidgetHasAToolTip()
{
    const QStringList withTips = {"AllOn_pushButton", "AllOff_pushButton", "Refresh_pushButton", "label",
                                  "spinBegin", "spinEnd", "btnShowAll", "label_3", "spinScan", "btnResetScan",
                                  "selectTimeLine", "checkHighlight", "label_6", "checkAutoscaleX",
                                  "checkAutoscaleY", "checkCursor", "checkMarkers"};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (withTips.contains(w->objectName()))
            continue;
        QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
    }
}

// Each menu bar entry is a menu's own action. The entry is identified by that menu's objectName,
// and a plain action with no menu would record an empty name. Both the order of names and the
// order of titles must match.
void TestMainWindowForm::menuBarOrder()
{
    QStringList titles;
    QStringList names;
    for (QAction *a : window->menuBar()->actions()) {
        titles << a->text();
        names << (a->menu() ? a->menu()->objectName() : QString());
    }
    QCOMPARE(names, QStringList({"menuFile", "menuDictionary", "menuConfig", "menuView", "menu", "menuModuls"}));
    QCOMPARE(titles, QStringList({QStringLiteral("Файл"), QStringLiteral("Словарь"), QStringLiteral("Настройки"),
                                  QStringLiteral("Вид"), QStringLiteral("Справка"), QStringLiteral("Модули")}));
}

// Separators are written as "|" and submenus by their object name. menuDictionary starts with a
// separator, and menuFile ends with the export submenu.
void TestMainWindowForm::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("menuFile") << "menuFile" << QStringList({"actionOpen", "actionSave", "menuExportFile"});
    QTest::newRow("menuExportFile") << "menuExportFile" << QStringList({"actionExportCSD"});
    QTest::newRow("menuDictionary") << "menuDictionary"
                                    << QStringList({"|", "actionCreate_dictionary", "actionEdit_dictionary",
                                                    "actionSet_dictionary"});
    QTest::newRow("menuConfig") << "menuConfig"
                                << QStringList({"actionImport_config", "actionExport_config",
                                                "actionChange_interval_autosave"});
    QTest::newRow("menuView") << "menuView"
                              << QStringList({"actionImport_layout", "actionExport_layout", "|",
                                              "actionReset_layout", "actionRedraw_layout"});
    QTest::newRow("menu") << "menu"
                          << QStringList({"actionAbout", "|", "actionCheckUpdate", "actionRunUpdate",
                                          "actionCheckHistory"});
    QTest::newRow("menuModuls") << "menuModuls" << QStringList({"actionCsdConvertor"});
}

void TestMainWindowForm::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    auto *m = child<QMenu>(menu);
    QVERIFY(m);
    QStringList seen;
    // The separator test comes first because separators are actions too, with no menu and usually
    // no object name.
    for (QAction *a : m->actions()) {
        if (a->isSeparator())
            seen << QStringLiteral("|");
        else if (a->menu())
            seen << a->menu()->objectName();
        else
            seen << a->objectName();
    }
    QCOMPARE(seen, entries);
}

// The export submenu has an icon of its own, while its CSD entry has none and hides both icon and
// shortcut in menus. actionCsdConvertor has its show-in-menu flag on, although actions_data
// expects it to have no icon.
void TestMainWindowForm::exportSubmenu()
{
    auto *submenu = child<QMenu>(QStringLiteral("menuExportFile"));
    QCOMPARE(submenu->title(), QStringLiteral("Экспортировать как..."));
    QVERIFY(!submenu->icon().isNull());
    auto *csd = child<QAction>(QStringLiteral("actionExportCSD"));
    QVERIFY(csd->icon().isNull());
    QVERIFY(!csd->isIconVisibleInMenu());
    QVERIFY(!csd->isShortcutVisibleInContextMenu());
    QVERIFY(child<QAction>(QStringLiteral("actionCsdConvertor"))->isIconVisibleInMenu());
}

// Walks the widget tree. The control group is centred, and the control strip never shows a
// vertical scroll bar. A horizontal splitter puts the table side before the plot side at stretch 2
// to 6. A vertical splitter with a 15-pixel handle puts the table above pbFrame. The plot scroll
// area's contents widget is the direct parent of customPlot.
void TestMainWindowForm::layoutTree()
{
    QCOMPARE(window->centralWidget()->objectName(), QStringLiteral("centralwidget"));
    auto *group = child<QGroupBox>(QStringLiteral("groupBox_2"));
    QCOMPARE(group->title(), QStringLiteral("Управление"));
    // QGroupBox::alignment returns an int, so the expected flag is converted to int before
    // comparing.
    QCOMPARE(group->alignment(), int(Qt::AlignCenter));
    auto *strip = child<QScrollArea>(QStringLiteral("scrollArea"));
    QCOMPARE(strip->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(strip->widgetResizable());
    auto *splitter = child<QSplitter>(QStringLiteral("splitter"));
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->widget(0)->objectName(), QStringLiteral("frame"));
    QCOMPARE(splitter->widget(1)->objectName(), QStringLiteral("plotFrame"));
    QCOMPARE(child<QFrame>(QStringLiteral("frame"))->sizePolicy().horizontalStretch(), 2);
    QCOMPARE(child<QFrame>(QStringLiteral("plotFrame"))->sizePolicy().horizontalStretch(), 6);
    auto *splitter2 = child<QSplitter>(QStringLiteral("splitter_2"));
    QCOMPARE(splitter2->orientation(), Qt::Vertical);
    QCOMPARE(splitter2->handleWidth(), 15);
    QCOMPARE(splitter2->widget(0)->objectName(), QStringLiteral("tableFrame"));
    QCOMPARE(splitter2->widget(1)->objectName(), QStringLiteral("pbFrame"));
    auto *plotArea = child<QScrollArea>(QStringLiteral("scrollArea_2"));
    QCOMPARE(plotArea->widget()->objectName(), QStringLiteral("scrollAreaWidgetContents_2"));
    QCOMPARE(plotArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(plotArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(plotArea->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContentsOnFirstShow);
    QWidget *plotContents = plotArea->widget();
    QCOMPARE(plotContents->focusPolicy(), Qt::NoFocus);
    QVERIFY(plotContents->autoFillBackground());
    QCOMPARE(child<QWidget>(QStringLiteral("customPlot"))->parentWidget(), plotContents);
}

VORANTIX_TEST_MAIN(TestMainWindowForm)
#include "tst_mainwindow_form.moc"
