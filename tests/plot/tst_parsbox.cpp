/*
 * Drives a ParsBox through its child widgets, found by object name, and through its public value,
 * count, orientation, setValue, fillCellAt and setSelectedName members, then reads the table back
 * cell by cell. The table alternates a label line and a value line: vertically each row pair holds
 * count items, and horizontally count rows each hold label and value column pairs. Every test
 * builds its own box, so no state carries over between them.
 */
#include "testapp.h"

#include "plot/parsbox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

// The bit and byte view: cells for every template and orientation, value
// truncation to 16 bits, and the count rules.
class TestParsBox : public QObject
{
    Q_OBJECT
private slots:
    void startsAsEightBitsPerLineVertically();
    void cells_data();
    void cells();
    void negativeValueShowsAllOnesAndRebuildShowsTheKeptBits();
    void orientationTurnsItemsPerLineIntoLines_data();
    void orientationTurnsItemsPerLineIntoLines();
    void byteTemplateLimitsTheCount();
    void pairOutsideTheTableIsSkipped();
    void cellsAreSizedToWhatTheyShow();
    void showsTheSelectedName();

private:
    static QTableWidget *view(ParsBox &box) { return box.findChild<QTableWidget *>(QStringLiteral("parsView")); }
    static QString cell(ParsBox &box, int row, int column)
    {
        // An absent item reads as an empty string, so a cell outside the filled area fails the
        // comparison instead of dereferencing null.
        QTableWidgetItem *item = view(box)->item(row, column);
        return item ? item->text() : QString();
    }
    static QComboBox *combo(ParsBox &box, const char *name) { return box.findChild<QComboBox *>(QString::fromLatin1(name)); }
    static QSpinBox *countBox(ParsBox &box) { return box.findChild<QSpinBox *>(QStringLiteral("columnRowCount")); }
};

void TestParsBox::startsAsEightBitsPerLineVertically()
{
    // Sixteen bits at eight per line need two line pairs, hence four rows, with Bit8 starting the
    // second label row.
    ParsBox box;
    QCOMPARE(box.value, quint16(0));
    QCOMPARE(box.count, 8);
    QCOMPARE(box.orientation, 0);
    QCOMPARE(countBox(box)->value(), 8);
    QCOMPARE(view(box)->columnCount(), 8);
    QCOMPARE(view(box)->rowCount(), 4);
    QCOMPARE(cell(box, 0, 0), QStringLiteral("Bit0"));
    QCOMPARE(cell(box, 1, 0), QStringLiteral("0"));
    QCOMPARE(cell(box, 0, 7), QStringLiteral("Bit7"));
    QCOMPARE(cell(box, 2, 0), QStringLiteral("Bit8"));
    QCOMPARE(cell(box, 2, 7), QStringLiteral("Bit15"));
    QCOMPARE(box.findChild<QLineEdit *>(QStringLiteral("selectedItem"))->text(), QStringLiteral("<not selected>"));
    QVERIFY(box.findChild<QLineEdit *>(QStringLiteral("selectedItem"))->isReadOnly());
    QVERIFY(view(box)->horizontalHeader()->isHidden());
    QVERIFY(view(box)->verticalHeader()->isHidden());
    QStringList templates;
    for (int i = 0; i < combo(box, "selectTemplate")->count(); ++i)
        templates << combo(box, "selectTemplate")->itemText(i);
    QCOMPARE(templates, QStringList({"Bitfield", "Bytefield"}));
}

// Template 0 is bits and 1 is bytes, orientation 0 is vertical and 1 horizontal; each row names
// one label cell and the value cell paired with it.
void TestParsBox::cells_data()
{
    QTest::addColumn<int>("templ");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // label cell, value cell, expected label, expected value
    QTest::addColumn<QPoint>("labelAt");
    QTest::addColumn<QPoint>("valueAt");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");

    // QPoint(column, row)
    QTest::newRow("0x1234 bit 2 is 1") << 0 << 0 << 8 << 0x1234 << 4 << 8 << QPoint(2, 0) << QPoint(2, 1) << "Bit2" << "1";
    // 0x1234 is binary 0001 0010 0011 0100, so bit 3 is 0, and bit 12, at column 12 - 8 = 4 of the
    // second label row, is 1.
    QTest::newRow("0x1234 bit 3 is 0") << 0 << 0 << 8 << 0x1234 << 4 << 8 << QPoint(3, 0) << QPoint(3, 1) << "Bit3" << "0";
    QTest::newRow("0x1234 bit 12 is 1") << 0 << 0 << 8 << 0x1234 << 4 << 8 << QPoint(4, 2) << QPoint(4, 3) << "Bit12" << "1";
    // The low byte 0x34 is 52 and the high byte 0x12 is 18; two bytes at two per line fill one row
    // pair.
    QTest::newRow("0x1234 byte 0 is 52") << 1 << 0 << 2 << 0x1234 << 2 << 2 << QPoint(0, 0) << QPoint(0, 1) << "Byte0" << "52";
    QTest::newRow("0x1234 byte 1 is 18") << 1 << 0 << 2 << 0x1234 << 2 << 2 << QPoint(1, 0) << QPoint(1, 1) << "Byte1" << "18";
    // Horizontally the count is the number of rows and items fill downwards first: bit j sits in
    // row j % 2, column pair j / 2, so Bit15 lands in row 1, columns 14 and 15, and Bit1 in row 1,
    // columns 0 and 1.
    QTest::newRow("horizontal bits, 2 rows") << 0 << 1 << 2 << 0x8001 << 2 << 16 << QPoint(14, 1) << QPoint(15, 1) << "Bit15" << "1";
    QTest::newRow("horizontal bit 1 in row 1") << 0 << 1 << 2 << 0x0002 << 2 << 16 << QPoint(0, 1) << QPoint(1, 1) << "Bit1" << "1";
    // One row of two bytes needs two column pairs; the high byte of 0xAB00 is 171.
    QTest::newRow("horizontal bytes") << 1 << 1 << 1 << 0xAB00 << 1 << 4 << QPoint(2, 0) << QPoint(3, 0) << "Byte1" << "171";
    QTest::newRow("vertical, 3 per line") << 0 << 0 << 3 << 0x0020 << 12 << 3 << QPoint(2, 2) << QPoint(2, 3) << "Bit5" << "1";
    // 0x12345 is cut to 0x2345, whose high byte 0x23 is 35.
    QTest::newRow("above 16 bits is cut") << 1 << 0 << 2 << 0x12345 << 2 << 2 << QPoint(1, 0) << QPoint(1, 1) << "Byte1" << "35";
}

void TestParsBox::cells()
{
    QFETCH(int, templ);
    QFETCH(int, orientation);
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QPoint, labelAt);
    QFETCH(QPoint, valueAt);
    QFETCH(QString, label);
    QFETCH(QString, shown);

    ParsBox box;
    // Template and orientation go first because either one can change the count and its limit, as
    // the later tests show.
    combo(box, "selectTemplate")->setCurrentIndex(templ);
    combo(box, "tableOrientationBox")->setCurrentIndex(orientation);
    countBox(box)->setValue(count);
    QCOMPARE(box.count, count);
    box.setValue(value);

    QCOMPARE(view(box)->rowCount(), rows);
    QCOMPARE(view(box)->columnCount(), columns);
    QCOMPARE(cell(box, labelAt.y(), labelAt.x()), label);
    QCOMPARE(cell(box, valueAt.y(), valueAt.x()), shown);
    QCOMPARE(box.value, quint16(value & 0xFFFF));
}

void TestParsBox::negativeValueShowsAllOnesAndRebuildShowsTheKeptBits()
{
    ParsBox box;
    auto *number = box.findChild<QDoubleSpinBox *>(QStringLiteral("value"));
    // The number field shows -1 as given, but the box stores 0xFFFF, so all sixteen value cells,
    // on rows 1 and 3, read 1.
    box.setValue(-1);
    QCOMPARE(number->value(), -1.0);
    for (int j = 0; j < 16; ++j)
        QCOMPARE(cell(box, 2 * (j / 8) + 1, j % 8), QStringLiteral("1"));
    countBox(box)->setValue(4);
    QCOMPARE(number->value(), 65535.0);
    QCOMPARE(cell(box, 7, 3), QStringLiteral("1"));
}

void TestParsBox::orientationTurnsItemsPerLineIntoLines_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("8 per line becomes 2 rows") << 8 << 2 << 2 << 16;
    // 16 / 3 rounded down gives 5 lines, and 16 bits over 5 rows need four column pairs, hence 8
    // columns.
    QTest::newRow("3 per line becomes 5 rows") << 3 << 5 << 5 << 8;
    QTest::newRow("16 per line becomes 1 row") << 16 << 1 << 1 << 32;
}

void TestParsBox::orientationTurnsItemsPerLineIntoLines()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, rows);
    QFETCH(int, columns);
    ParsBox box;
    countBox(box)->setValue(before);
    // Switching orientation turns items per line into a number of lines, and the count field's
    // caption follows.
    combo(box, "tableOrientationBox")->setCurrentIndex(1);
    QCOMPARE(box.orientation, 1);
    QCOMPARE(box.count, after);
    QCOMPARE(countBox(box)->value(), after);
    QCOMPARE(view(box)->rowCount(), rows);
    QCOMPARE(view(box)->columnCount(), columns);
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Row Count:"));
    combo(box, "tableOrientationBox")->setCurrentIndex(0);
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Column Count:"));
}

void TestParsBox::byteTemplateLimitsTheCount()
{
    ParsBox box;
    box.setValue(0x0102);
    combo(box, "selectTemplate")->setCurrentIndex(1);
    // The byte template allows at most two per line, so the default count of 8 is clamped to 2.
    QCOMPARE(countBox(box)->maximum(), 2);
    QCOMPARE(countBox(box)->value(), 2);
    QCOMPARE(box.count, 2);
    QCOMPARE(view(box)->rowCount(), 2);
    QCOMPARE(view(box)->columnCount(), 2);
    // 0x0102 splits into byte 0 = 2 and byte 1 = 1.
    QCOMPARE(cell(box, 1, 0), QStringLiteral("2"));
    QCOMPARE(cell(box, 1, 1), QStringLiteral("1"));
    // The spin box clamps 5 to its maximum, so the count stays 2.
    countBox(box)->setValue(5);
    QCOMPARE(box.count, 2);
    // Back to bits: all sixteen in one line pair.
    combo(box, "selectTemplate")->setCurrentIndex(0);
    QCOMPARE(countBox(box)->maximum(), 16);
    // Returning to bits sets the count to the new maximum of 16 instead of keeping 2, so all bits
    // fit on one line pair.
    QCOMPARE(box.count, 16);
    QCOMPARE(view(box)->rowCount(), 2);
    QCOMPARE(view(box)->columnCount(), 16);
    QCOMPARE(cell(box, 1, 1), QStringLiteral("1"));
    QCOMPARE(cell(box, 1, 8), QStringLiteral("1"));
}

void TestParsBox::pairOutsideTheTableIsSkipped()
{
    ParsBox box;
    // fillCellAt puts the label at (row, column) and the value one row below it; it returns false
    // when either cell is outside the table and never grows the table.
    QVERIFY(!box.fillCellAt(3, 0, QStringLiteral("X"), 1)); // value row 4 does not exist
    QVERIFY(!box.fillCellAt(0, 8, QStringLiteral("X"), 1));
    // Row 2 with row 3 below it is the last pair that fits in the default four rows.
    QVERIFY(box.fillCellAt(2, 7, QStringLiteral("X"), 9));
    QCOMPARE(cell(box, 3, 7), QStringLiteral("9"));
    QCOMPARE(view(box)->rowCount(), 4);
    QCOMPARE(view(box)->columnCount(), 8);
}

void TestParsBox::cellsAreSizedToWhatTheyShow()
{
    ParsBox box;
    QTableWidget *table = view(box);
    // The size hints are public in the item view, not in the table view.
    const QAbstractItemView *items = table;
    // A section is never narrower than its header's minimum.
    auto fitted = [table, items] {
        const int narrowest = table->horizontalHeader()->minimumSectionSize();
        const int lowest = table->verticalHeader()->minimumSectionSize();
        for (int c = 0; c < table->columnCount(); ++c) {
            // Each column must match its contents exactly, not merely be wide enough.
            if (table->columnWidth(c) != qMax(narrowest, items->sizeHintForColumn(c)))
                return false;
        }
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->rowHeight(r) != qMax(lowest, items->sizeHintForRow(r)))
                return false;
        }
        return true;
    };
    QVERIFY(fitted());
    // After the switch to bytes and 0xFFFF, where cells read 255, the sizes must follow the new
    // contents.
    combo(box, "selectTemplate")->setCurrentIndex(1);
    box.setValue(0xFFFF);
    QVERIFY(fitted());
    // A single pair placed on its own is sized too.
    const int before = table->columnWidth(0);
    QVERIFY(box.fillCellAt(0, 0, QStringLiteral("A much longer label than a byte"), 1));
    QVERIFY(table->columnWidth(0) > before);
    QVERIFY(fitted());
}

void TestParsBox::showsTheSelectedName()
{
    ParsBox box;
    // A name in non-Latin script must reach the read-only field unchanged.
    box.setSelectedName(QStringLiteral("Ток фазы A"));
    QCOMPARE(box.findChild<QLineEdit *>(QStringLiteral("selectedItem"))->text(), QStringLiteral("Ток фазы A"));
}

VORANTIX_TEST_MAIN(TestParsBox)
#include "tst_parsbox.moc"
