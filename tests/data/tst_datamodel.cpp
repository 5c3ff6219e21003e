/*
 * Checks DataModel, a table model over LogParam rows, column by column and through its slots. init
 * gives every test a new work folder, a colour counter at zero and an empty model. load makes rows
 * P0, P1… with ParamFactory and hands them to setParameters, and cleanup frees what load allocated
 * once the model is gone. The tests read roles, flags and setData per column, and the dataChanged
 * ranges the model emits, turned into a Range by rangeOf. They also check how row lists, values,
 * the range, scan and rate slots, the visibility slots, setConfig and setLayout change the rows
 * and Settings.
 */
#include "data/configentry.h"
#include "data/datamodel.h"
#include "data/logparam.h"
#include "data/settings.h"

#include "ownedlist.h"
#include "paramfactory.h"
#include "testapp.h"
#include "testworkdir.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <limits>
#include <memory>

Q_DECLARE_METATYPE(QModelIndex)

namespace {

// Rows and columns covered by one dataChanged: the top-left row and column, then the bottom-right
// row and column.
struct Range
{
    int top, left, bottom, right;
};

// Arguments 0 and 1 of a spied dataChanged are its corner indexes, so a change of column 3 across
// rows 0..2 gives {0, 3, 2, 3}.
Range rangeOf(const QList<QVariant> &args)
{
    const auto a = args.at(0).value<QModelIndex>();
    const auto b = args.at(1).value<QModelIndex>();
    return {a.row(), a.column(), b.row(), b.column()};
}

} // namespace

class TestDataModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QModelIndex>(); }
    void init();
    void cleanup();

    void headers();
    void displayAndCheckRoles();
    void alignment_data();
    void alignment();
    void flags_data();
    void flags();
    void setData_data();
    void setData();
    void setDataOnInvalidIndexFails();
    void enabledCheckEmitsVisibilityBeforeDataChanged();
    void setParametersTakesOverEntries();
    void setParametersEmptyAndNull();
    void setValuesFillsValueColumns();
    void setValuesWithWrongCountChangesNothing();
    void rangeChangedAppliesOnlyChanges();
    void firstRangeAndScanAlwaysApply();
    void pwmChangedStoresSettingEvenWithoutRows();
    void pwmChangedAppliesOnlyANewRate_data();
    void pwmChangedAppliesOnlyANewRate();
    void visibilitySlots();
    void showAndHideSkipRowsOutside();
    void setConfigCopiesPresentationByPosition();
    void setLayoutCopiesViewFields();
    void rowGettersOutsideTheRows();

private:
    void load(int rows);
    // Remade for each test by init.
    std::unique_ptr<TestWorkDir> work;
    std::unique_ptr<DataModel> model;
    // The vector load allocates; it stays null in tests that never call load.
    QVector<LogParam *> *list = nullptr;
};

void TestDataModel::init()
{
    work.reset(new TestWorkDir);
    // Starting the counter at zero gives row P0 the colour #ff0000 and P1 #0000ff, as
    // displayAndCheckRoles expects.
    graphColourIndex = 0;
    model.reset(new DataModel);
}

void TestDataModel::cleanup()
{
    // The model goes first. setParameters leaves the given vector holding nulls (see
    // setParametersTakesOverEntries), so qDeleteAll here frees nothing the model holds, and only
    // the vector itself remains to delete.
    model.reset();
    if (list) {
        qDeleteAll(*list);
        delete list;
        list = nullptr;
    }
    work.reset();
}

void TestDataModel::load(int rows)
{
    list = new QVector<LogParam *>;
    // Every row is named P<i> and built from the same seven numbers.
    for (int i = 0; i < rows; ++i)
        list->append(ParamFactory::make(QStringLiteral("P%1").arg(i), {1, 2, 3, 4, 5, 6, 7}));
    model->setParameters(list);
}

void TestDataModel::headers()
{
    // Eleven columns. Vertical headers are row numbers counted from 1, so section 4 shows 5, and
    // horizontal headers give nothing for EditRole.
    const QStringList titles = {"Вкл.", "Название", "Цвет", "Значение", "iq", "Множитель",
                                "Оси", "Альт. ось", "Номер слоя", "Тип данных", "Данные"};
    QCOMPARE(model->columnCount(), 11);
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), titles.at(i));
    QCOMPARE(model->headerData(0, Qt::Vertical), QVariant(1));
    QCOMPARE(model->headerData(4, Qt::Vertical), QVariant(5));
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    // The class name check shows that DataModel declares its own meta-object.
    QCOMPARE(QString::fromLatin1(model->metaObject()->className()), QStringLiteral("DataModel"));
}

void TestDataModel::displayAndCheckRoles()
{
    load(2);
    LogParam *p = model->getLogData().at(0);
    // Sets every field of row 0 that a column shows, so that each role can be checked against a
    // known value.
    p->iq = 3;
    p->iqEnabled = true;
    p->multiplier = 2.5;
    p->axis = 1;
    p->layer = 2;
    p->altAxis = true;
    p->currentValue = 7.25;
    p->valueText = QStringLiteral("7.2500");
    auto at = [&](int column, int role) { return model->data(model->index(0, column), role); };
    // Column 0 answers only the check role, and columns 2 and 3 answer only display. Column 4
    // answers both: the iq number and its check flag.
    QCOMPARE(at(0, Qt::CheckStateRole), QVariant(int(Qt::Checked)));
    QVERIFY(!at(0, Qt::DisplayRole).isValid());
    QCOMPARE(at(1, Qt::DisplayRole).toString(), QStringLiteral("P0"));
    QCOMPARE(at(1, Qt::EditRole).toString(), QStringLiteral("P0"));
    QCOMPARE(at(2, Qt::DisplayRole).toString(), QStringLiteral("#ff0000"));
    QVERIFY(!at(2, Qt::EditRole).isValid());
    QCOMPARE(at(3, Qt::DisplayRole).toDouble(), 7.25);
    QVERIFY(!at(3, Qt::EditRole).isValid());
    QCOMPARE(at(4, Qt::DisplayRole).toInt(), 3);
    QCOMPARE(at(4, Qt::CheckStateRole), QVariant(int(Qt::Checked)));
    QCOMPARE(at(5, Qt::EditRole).toDouble(), 2.5);
    QCOMPARE(at(6, Qt::DisplayRole).toInt(), 1);
    QCOMPARE(at(7, Qt::CheckStateRole), QVariant(int(Qt::Checked)));
    QCOMPARE(at(8, Qt::DisplayRole).toInt(), 2);
    QCOMPARE(at(9, Qt::DisplayRole).toString(), QStringLiteral("Double"));
    QCOMPARE(at(10, Qt::DisplayRole).toString(), QStringLiteral("7.2500"));
    QVERIFY(!at(1, Qt::ToolTipRole).isValid());
    // Row 1 keeps the default alt-axis flag, which reads unchecked.
    QCOMPARE(model->data(model->index(1, 7), Qt::CheckStateRole), QVariant(int(Qt::Unchecked)));
    QVERIFY(!model->data(QModelIndex(), Qt::DisplayRole).isValid());
    // data() without a role reads DisplayRole; the second row took the counter's next colour.
    QCOMPARE(model->data(model->index(1, 2)).toString(), QStringLiteral("#0000ff"));
}

void TestDataModel::alignment_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("centred");
    // Columns 0, 2 and 7 have no alignment. The others return 132, which is Qt::AlignHCenter (4)
    // combined with Qt::AlignVCenter (128).
    const bool expected[] = {false, true, false, true, true, true, true, false, true, true, true};
    for (int c = 0; c < 11; ++c)
        QTest::newRow(qPrintable(QString::number(c))) << c << expected[c];
}

void TestDataModel::alignment()
{
    QFETCH(int, column);
    QFETCH(bool, centred);
    load(1);
    const QVariant v = model->data(model->index(0, column), Qt::TextAlignmentRole);
    if (centred)
        QCOMPARE(v, QVariant(132));
    else
        QVERIFY(!v.isValid());
}

void TestDataModel::flags_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("checkable");
    for (int c = 0; c < 11; ++c)
        QTest::newRow(qPrintable(QString::number(c))) << c << (c != 0 && c != 3 && c != 7) << (c == 4);
}

void TestDataModel::flags()
{
    QFETCH(int, column);
    QFETCH(bool, editable);
    QFETCH(bool, checkable);
    load(1);
    const Qt::ItemFlags f = model->flags(model->index(0, column));
    QVERIFY(f & Qt::ItemIsSelectable);
    QVERIFY(f & Qt::ItemIsEnabled);
    QVERIFY(f & Qt::ItemNeverHasChildren);
    QCOMPARE(bool(f & Qt::ItemIsEditable), editable);
    QCOMPARE(bool(f & Qt::ItemIsUserCheckable), checkable);
    // An invalid index has no flags at all.
    QCOMPARE(model->flags(QModelIndex()), Qt::ItemFlags(Qt::NoItemFlags));
}

void TestDataModel::setData_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("marksRebuild");
    // Check-state values follow Qt::CheckState: 0 is unchecked, 2 is checked.
    const int edit = Qt::EditRole, check = Qt::CheckStateRole, display = Qt::DisplayRole;
    // Each row gives the column, the role, the value passed, the LogParam field read back, the
    // expected value as text, and whether the row must be marked dirty.
    QTest::newRow("enabled off") << 0 << check << QVariant(0) << "enabled" << QVariant(false) << false;
    // An edit on column 0 is accepted and announced, yet the row stays enabled; only the check
    // role switches it.
    QTest::newRow("enabled by edit ignored") << 0 << edit << QVariant(false) << "enabled" << QVariant(true) << false;
    QTest::newRow("name") << 1 << edit << QVariant("U1") << "name" << QVariant("U1") << false;
    QTest::newRow("colour") << 2 << edit << QVariant("#123456") << "colour" << QVariant("#123456") << false;
    // A colour name is stored in its hex form.
    QTest::newRow("colour by name") << 2 << edit << QVariant("blue") << "colour" << QVariant("#0000ff") << false;
    QTest::newRow("value by display") << 3 << display << QVariant(2.5) << "currentValue" << QVariant(2.5) << false;
    // The value column stores only through DisplayRole.
    QTest::newRow("value by edit ignored") << 3 << edit << QVariant(2.5) << "currentValue" << QVariant(0.0) << false;
    // Only iq, its flag and the multiplier mark the row dirty.
    QTest::newRow("iq") << 4 << edit << QVariant(5) << "iq" << QVariant(5) << true;
    QTest::newRow("iq flag") << 4 << check << QVariant(2) << "iqEnabled" << QVariant(true) << true;
    QTest::newRow("multiplier") << 5 << edit << QVariant(1.5) << "multiplier" << QVariant(1.5) << true;
    QTest::newRow("axis") << 6 << edit << QVariant(3) << "axis" << QVariant(3) << false;
    QTest::newRow("alt axis") << 7 << check << QVariant(2) << "altAxis" << QVariant(true) << false;
    // The layer column accepts the edit, but the field stays 0.
    QTest::newRow("layer stores nothing") << 8 << edit << QVariant(4) << "layer" << QVariant(0) << false;
    QTest::newRow("data type") << 9 << edit << QVariant("Hex") << "dataType" << QVariant("Hex") << false;
    // The text column ignores the value given and reformats currentValue 0 as "0.0000".
    QTest::newRow("value text reformats") << 10 << display << QVariant("ignored") << "valueText" << QVariant("0.0000") << false;
}

void TestDataModel::setData()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    QFETCH(bool, marksRebuild);
    load(2);
    LogParam *p = model->getLogData().at(1);
    // data() leaves the row clean, as the next line checks, so dirty afterwards reflects setData
    // alone.
    p->data();
    QVERIFY(!p->dirty);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    const QModelIndex index = model->index(1, column);
    // Every row of the table, ignored edits included, must return true and emit one change of that
    // single cell with an empty role list.
    QVERIFY(model->setData(index, value, role));
    QCOMPARE(changed.count(), 1);
    const Range r = rangeOf(changed.first());
    QCOMPARE(r.top, 1);
    QCOMPARE(r.bottom, 1);
    QCOMPARE(r.left, column);
    QCOMPARE(r.right, column);
    QVERIFY(changed.first().at(2).value<QVector<int>>().isEmpty());

    QVariant actual;
    // Fields are compared as text, so bool, int, double and string rows share one expected column.
    if (field == "enabled") actual = p->enabled;
    else if (field == "name") actual = p->name;
    else if (field == "colour") actual = p->colour.name();
    else if (field == "currentValue") actual = p->currentValue;
    else if (field == "iq") actual = p->iq;
    else if (field == "iqEnabled") actual = p->iqEnabled;
    else if (field == "multiplier") actual = p->multiplier;
    else if (field == "axis") actual = p->axis;
    else if (field == "altAxis") actual = p->altAxis;
    else if (field == "layer") actual = p->layer;
    else if (field == "dataType") actual = p->dataType;
    else if (field == "valueText") actual = p->valueText;
    QCOMPARE(actual.toString(), expected.toString());
    QCOMPARE(p->dirty, marksRebuild);
}

void TestDataModel::setDataOnInvalidIndexFails()
{
    load(1);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    QVERIFY(!model->setData(QModelIndex(), QStringLiteral("x"), Qt::EditRole));
    // Row 5 does not exist in a one-row model, and neither call changes anything.
    QVERIFY(!model->setData(model->index(5, 1), QStringLiteral("x"), Qt::EditRole));
    QCOMPARE(changed.count(), 0);
}

// Unchecking column 0 emits visibilityChanged before dataChanged; a check on the alt-axis column
// emits only dataChanged.
void TestDataModel::enabledCheckEmitsVisibilityBeforeDataChanged()
{
    load(1);
    QStringList order;
    connect(model.get(), &DataModel::visibilityChanged, this, [&] { order << "visibility"; });
    connect(model.get(), &DataModel::dataChanged, this, [&] { order << "data"; });
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    QCOMPARE(order, QStringList({"visibility", "data"}));
    order.clear();
    model->setData(model->index(0, 7), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(order, QStringList({"data"}));
}

// Replaces two rows with three. There is one rowsRemoved for rows 0..1, one rowsInserted for rows
// 0..2 and one newData. The model takes the objects themselves and sets each slot of the caller's
// vector to null, keeping its size.
void TestDataModel::setParametersTakesOverEntries()
{
    load(2);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy fresh(model.get(), &DataModel::newData);
    OwnedListPtr<LogParam> second(ParamFactory::makeHeapList({{1, 2}, {3, 4}, {5, 6}}));
    LogParam *firstOfSecond = second->at(0);
    model->setParameters(second.get());
    QCOMPARE(second->size(), 3);
    for (LogParam *p : *second)
        QVERIFY(p == nullptr);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->getLogData().at(0), firstOfSecond);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(removed.first().at(2).toInt(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 2);
    QCOMPARE(fresh.count(), 1);
}

// A null list is ignored: the rows stay and newData is not emitted. An empty list clears the rows
// and emits newData, but rowsInserted does not fire, as there is nothing to insert.
void TestDataModel::setParametersEmptyAndNull()
{
    load(2);
    QSignalSpy fresh(model.get(), &DataModel::newData);
    model->setParameters(nullptr);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(fresh.count(), 0);
    QVector<LogParam *> empty;
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    model->setParameters(&empty);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(fresh.count(), 1);
    QCOMPARE(inserted.count(), 0);
}

// The text follows each row's dataType. Double gives four decimals (3.14159 to 3.1416), and Hex
// gives four upper-case digits (255 to 0x00FF). Bits gives sixteen binary digits in groups of four
// with a trailing b (5 to 0000 0000 0000 0101b).
void TestDataModel::setValuesFillsValueColumns()
{
    load(3);
    model->getLogData().at(1)->dataType = QStringLiteral("Hex");
    model->getLogData().at(2)->dataType = QStringLiteral("Bits");
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    model->setValues({3.14159, 255, 5});
    QCOMPARE(model->getLogData().at(0)->valueText, QStringLiteral("3.1416"));
    QCOMPARE(model->getLogData().at(1)->valueText, QStringLiteral("0x00FF"));
    QCOMPARE(model->getLogData().at(2)->valueText, QStringLiteral("0000 0000 0000 0101b"));
    QCOMPARE(model->getValue(1), 255.0);
    // Two changes: first the value column 3 down to row 2, then the text column 10 over rows 0..2.
    QCOMPARE(changed.count(), 2);
    const Range first = rangeOf(changed.at(0));
    const Range second = rangeOf(changed.at(1));
    QCOMPARE(first.left, 3);
    QCOMPARE(first.right, 3);
    QCOMPARE(first.bottom, 2);
    QCOMPARE(second.left, 10);
    QCOMPARE(second.right, 10);
    QCOMPARE(second.top, 0);
    QCOMPARE(second.bottom, 2);
}

void TestDataModel::setValuesWithWrongCountChangesNothing()
{
    load(4);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    // A count that differs from the rows logs this debug line and changes nothing, so the values
    // stay 0.
    QTest::ignoreMessage(QtDebugMsg, "count current values: 3 > rows count: 4");
    model->setValues({1, 2, 3});
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model->getValue(0), 0.0);
}

// rangeChanged sets begin, end and scan on the rows and remembers the triple; the same triple
// again emits nothing.
void TestDataModel::rangeChangedAppliesOnlyChanges()
{
    load(2);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    model->rangeChanged(1, 5, 2);
    QCOMPARE(changed.count(), 1);
    const Range r = rangeOf(changed.first());
    // The change is reported on column 5, down to the last row.
    QCOMPARE(r.left, 5);
    QCOMPARE(r.right, 5);
    QCOMPARE(r.bottom, 1);
    QCOMPARE(model->getLogData().at(0)->begin, 1);
    QCOMPARE(model->getLogData().at(0)->end, 5);
    QCOMPARE(model->getLogData().at(0)->scan, 2);
    model->rangeChanged(1, 5, 2);
    QCOMPARE(changed.count(), 1);

    // scanChanged takes no argument and is fed by editingFinished, so the new scan comes from the
    // sending box. 3 lands in row 1, and a second editingFinished on the same value emits nothing.
    QSpinBox scanBox;
    scanBox.setRange(0, 100);
    connect(&scanBox, &QSpinBox::editingFinished, model.get(), &DataModel::scanChanged);
    scanBox.setValue(3);
    emit scanBox.editingFinished();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model->getLogData().at(1)->scan, 3);
    emit scanBox.editingFinished();
    QCOMPARE(changed.count(), 2);
    // The earlier triple differs from the remembered one again.
    model->rangeChanged(1, 5, 2);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(model->getLogData().at(1)->scan, 2);
}

// The first rangeChanged and the first scanChanged on a model apply even with zeros: end goes from
// 4 to 0, and a scan of 0 replaces 2.
void TestDataModel::firstRangeAndScanAlwaysApply()
{
    load(1);
    model->getLogData().at(0)->setRange(2, 4, 3);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    model->rangeChanged(0, 0, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->getLogData().at(0)->end, 0);

    DataModel other;
    OwnedListPtr<LogParam> l(ParamFactory::makeHeapList({{1, 2, 3}}));
    other.setParameters(l.get());
    other.getLogData().at(0)->setScan(2);
    // A fresh box already reads 0, so editingFinished is emitted by hand with no change of value.
    QSpinBox scanBox;
    connect(&scanBox, &QSpinBox::editingFinished, &other, &DataModel::scanChanged);
    scanBox.setValue(0);
    emit scanBox.editingFinished();
    QCOMPARE(other.getLogData().at(0)->scan, 0);
}

// The rate box's value goes to Settings::Pwm on editingFinished even with no rows, without a table
// change. -1, the value of a box that shows no rate, stores nothing.
void TestDataModel::pwmChangedStoresSettingEvenWithoutRows()
{
    QSpinBox pwm;
    pwm.setRange(0, 100000);
    connect(&pwm, &QSpinBox::editingFinished, model.get(), &DataModel::pwmChanged);
    pwm.setValue(250);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    emit pwm.editingFinished();
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 250);
    QCOMPARE(changed.count(), 0);
    // A box that shows no rate (-1) has nothing to store, with or without rows.
    pwm.setMinimum(-1);
    pwm.setValue(-1);
    emit pwm.editingFinished();
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 250);

    // With rows present, a rate of 500 becomes a step of 2.0 and one change starting at column 5.
    load(2);
    pwm.setValue(500);
    emit pwm.editingFinished();
    QCOMPARE(model->getLogData().at(1)->keyStep, 2.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rangeOf(changed.first()).left, 5);
    // Zero points per second: the step stays, the setting is stored all the same.
    pwm.setValue(0);
    emit pwm.editingFinished();
    QCOMPARE(model->getLogData().at(1)->keyStep, 2.0);
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), 0);
}

void TestDataModel::pwmChangedAppliesOnlyANewRate_data()
{
    // Each row gives the rows' step, whether it counts in milliseconds (1) or seconds (0), the
    // rate typed, the step expected after, and the rate stored or -1.
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("inMsec");
    QTest::addColumn<int>("typed");
    QTest::addColumn<double>("stepAfter");
    QTest::addColumn<int>("stored");
    const int max = std::numeric_limits<int>::max();
    // -1: the setting keeps what it had (777).
    QTest::newRow("seconds, Enter on the shown rate") << 4e-7 << 0 << 2500000 << 4e-7 << -1;
    // 2000000 per second gives a step of 1 / 2000000 = 5e-7.
    QTest::newRow("seconds, a new rate") << 4e-7 << 0 << 2000000 << 5e-7 << 2000000;
    // 1e-10 s would be a rate of 1e10, beyond int, so the box shows int max; Enter on it is not a
    // new rate.
    QTest::newRow("rate shown clamped, Enter") << 1e-10 << 0 << max << 1e-10 << -1;
    // In milliseconds the step is 1000 / rate, so 500 gives 2.0.
    QTest::newRow("milliseconds, a new rate") << 1.0 << 1 << 500 << 2.0 << 500;
    // A step of 1000/3 ms shows a rate of 3, so typing 3 leaves the step as it was.
    QTest::newRow("milliseconds, Enter on the shown rate") << 1000.0 / 3 << 1 << 3 << 1000.0 / 3 << -1;
    // A step of 0 has no rate, and the blank box's -1 changes nothing.
    QTest::newRow("no rate, Enter on the blank box") << 0.0 << 0 << -1 << 0.0 << -1;
}

void TestDataModel::pwmChangedAppliesOnlyANewRate()
{
    QFETCH(double, step);
    QFETCH(int, inMsec);
    QFETCH(int, typed);
    QFETCH(double, stepAfter);
    QFETCH(int, stored);
    load(2);
    for (LogParam *p : model->getLogData()) {
        p->keyStep = step;
        p->keysInMsec = inMsec;
        // data() clears dirty, so dirty afterwards shows whether the rate was applied.
        p->data();
    }
    // 777 reveals whether pwmChanged stored anything.
    Settings::instance()->setValue(Settings::Pwm, 777);
    QSpinBox pwm;
    // -1: the value of a box that shows no rate.
    pwm.setRange(-1, std::numeric_limits<int>::max());
    connect(&pwm, &QSpinBox::editingFinished, model.get(), &DataModel::pwmChanged);
    pwm.setValue(typed);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    emit pwm.editingFinished();
    for (LogParam *p : model->getLogData()) {
        QCOMPARE(p->keyStep, stepAfter);
        QCOMPARE(p->dirty, stored >= 0);
    }
    // A new rate gives one change and marks every row dirty; otherwise nothing changes.
    QCOMPARE(changed.count(), stored >= 0 ? 1 : 0);
    QCOMPARE(Settings::instance()->value(Settings::Pwm).toInt(), stored >= 0 ? stored : 777);
}

// Row 1 is a disabled time column. uncheckAll then checkAll turns on rows 0 and 2 but leaves the
// time column off, while showGraphs with row 1 turns it on. Each of the five slot calls,
// hideNoActive included, emits one dataChanged over column 0 and all three rows, even when only
// one row changed. None of them emits visibilityChanged.
void TestDataModel::visibilitySlots()
{
    load(3);
    LogParam *time = model->getLogData().at(1);
    time->isTimeColumn = true;
    time->enabled = false;
    QSignalSpy visibility(model.get(), &DataModel::visibilityChanged);
    QSignalSpy changed(model.get(), &DataModel::dataChanged);

    model->uncheckAll();
    model->checkAll();
    QVERIFY(model->getIsEnabled(0));
    QVERIFY(!model->getIsEnabled(1));
    QVERIFY(model->getIsEnabled(2));

    QVector<int> rows{1};
    model->showGraphs(rows);
    QVERIFY(model->getIsEnabled(1));
    rows = {0, 2};
    model->hideGraphs(rows);
    QVERIFY(!model->getIsEnabled(0));
    QVERIFY(model->getIsEnabled(1));
    QVERIFY(!model->getIsEnabled(2));

    model->hideNoActive();
    QCOMPARE(visibility.count(), 0);
    QCOMPARE(changed.count(), 5);
    for (const auto &args : changed) {
        const Range r = rangeOf(args);
        QCOMPARE(r.left, 0);
        QCOMPARE(r.right, 0);
        QCOMPARE(r.top, 0);
        QCOMPARE(r.bottom, 2);
    }
}

// Indexes -1 and 7 are skipped and only row 1 is hidden. On a model with no rows, none of the
// slots emits a change.
void TestDataModel::showAndHideSkipRowsOutside()
{
    load(2);
    QVector<int> rows{-1, 1, 7};
    model->hideGraphs(rows);
    QVERIFY(model->getIsEnabled(0));
    QVERIFY(!model->getIsEnabled(1));

    DataModel empty;
    QSignalSpy changed(&empty, &DataModel::dataChanged);
    empty.showGraphs(rows);
    empty.checkAll();
    empty.uncheckAll();
    empty.hideNoActive();
    QCOMPARE(changed.count(), 0);
}

// Three entries for five rows, copied by position onto rows 0..2: name, enabled, colour, iq and
// its flag, multiplier, alt axis and data type. The layer stays 0 despite the entries' 9. Those
// rows become dirty while rows 3 and 4 stay as they were, and one change covers rows 0..2 and
// columns 0..9.
void TestDataModel::setConfigCopiesPresentationByPosition()
{
    load(5);
    OwnedList<ConfigEntry> entries;
    for (int i = 0; i < 3; ++i) {
        auto *e = new ConfigEntry;
        e->enabled = false;
        e->name = QStringLiteral("C%1").arg(i);
        e->colour = QColor("#abcdef");
        e->iqEnabled = true;
        e->iq = i + 1;
        e->multiplier = 0.5;
        e->altAxis = true;
        e->layer = 9;
        e->dataType = QStringLiteral("Bits");
        entries.append(e);
    }
    // data() cleans every row first, so dirty afterwards marks only the rows setConfig touched.
    for (LogParam *p : model->getLogData())
        p->data();
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    model->setConfig(&entries);
    for (int i = 0; i < 3; ++i) {
        const LogParam *p = model->getLogData().at(i);
        QCOMPARE(p->name, QStringLiteral("C%1").arg(i));
        QVERIFY(!p->enabled);
        QCOMPARE(p->colour, QColor("#abcdef"));
        QCOMPARE(p->iq, i + 1);
        QVERIFY(p->iqEnabled);
        QCOMPARE(p->multiplier, 0.5);
        QVERIFY(p->altAxis);
        QCOMPARE(p->dataType, QStringLiteral("Bits"));
        QCOMPARE(p->layer, 0);
        QVERIFY(p->dirty);
    }
    QCOMPARE(model->getLogData().at(3)->name, QStringLiteral("P3"));
    QVERIFY(!model->getLogData().at(4)->dirty);
    QCOMPARE(changed.count(), 1);
    const Range r = rangeOf(changed.first());
    QCOMPARE(r.top, 0);
    QCOMPARE(r.left, 0);
    QCOMPARE(r.bottom, 2);
    QCOMPARE(r.right, 9);
    // setConfig must accept a null list.
    model->setConfig(nullptr);
}

// Four entries for three rows: only the first three are used. Each copies enabled, alt axis and
// layer (entry i gives layer i + 1), but not the name.
void TestDataModel::setLayoutCopiesViewFields()
{
    load(3);
    OwnedList<ConfigEntry> entries;
    for (int i = 0; i < 4; ++i) {
        auto *e = new ConfigEntry;
        e->enabled = i == 0;
        e->altAxis = true;
        e->layer = i + 1;
        e->name = QStringLiteral("ignored");
        entries.append(e);
    }
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    QSignalSpy visibility(model.get(), &DataModel::visibilityChanged);
    model->setLayout(&entries);
    QCOMPARE(model->getPlotLayer(0), 1);
    QCOMPARE(model->getPlotLayer(1), 2);
    QVERIFY(model->getIsEnabled(0));
    QVERIFY(!model->getIsEnabled(1));
    QVERIFY(!model->getIsEnabled(2));
    QCOMPARE(model->paramNameAt(0), QStringLiteral("P0"));
    // The rows switched off, from the first to the last, so that the plot hides
    // them; then the flags and the layer column, whose numbers the table must show
    // anew. No visibilityChanged: the caller arranges the layers.
    QCOMPARE(changed.count(), 2);
    const Range switched = rangeOf(changed.at(0));
    QCOMPARE(switched.left, 0);
    QCOMPARE(switched.right, 0);
    QCOMPARE(switched.top, 1);
    QCOMPARE(switched.bottom, 2);
    const Range r = rangeOf(changed.at(1));
    QCOMPARE(r.left, 7);
    QCOMPARE(r.right, 8);
    QCOMPARE(r.top, 0);
    QCOMPARE(r.bottom, 2);
    QCOMPARE(visibility.count(), 0);

    // A view that keeps every flag (one the window rebuilds) announces no visibility.
    changed.clear();
    // The flags already match the entries, so no row is switched off again and only the change of
    // columns 7..8 follows.
    model->setLayout(&entries);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rangeOf(changed.first()).left, 7);
}

// Each getter answers a row outside the table with a fixed value: "<not selected>", false, -1, a
// null time or 0.0. hasTimeStamps is true for a time column holding one appended time.
void TestDataModel::rowGettersOutsideTheRows()
{
    load(1);
    model->getLogData().at(0)->isTimeColumn = true;
    model->getLogData().at(0)->appendTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    QCOMPARE(model->paramNameAt(-1), QStringLiteral("<not selected>"));
    QCOMPARE(model->paramNameAt(1), QStringLiteral("<not selected>"));
    QCOMPARE(model->getIsEnabled(1), false);
    QCOMPARE(model->getPlotLayer(1), -1);
    QCOMPARE(model->hasTimeStamps(-1), false);
    QCOMPARE(model->hasTimeStamps(0), true);
    QVERIFY(model->timeAt(3, 0).isNull());
    QVERIFY(!model->timeAt(0, 0).isNull());
    QCOMPARE(model->getValue(2), 0.0);
}

// The .moc included next carries the meta-object code for the Q_OBJECT class declared in this
// file.
VORANTIX_TEST_MAIN(TestDataModel)
#include "tst_datamodel.moc"
