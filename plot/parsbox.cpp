/*
 * Shows one 16-bit value split into items, 16 bits or 2 bytes, in a table of label and value line
 * pairs. rebuildTableView sizes the table from the item count, count and orientation, and setValue
 * then refills it. fillItems places each item through placePair: the label sits above its value in
 * vertical orientation and to its left in horizontal. The slots store orientation and count before
 * rebuilding, because the rebuild reads those fields.
 */
#include "plot/parsbox.h"

#include "ui_parsbox.h"

#include <QTableWidgetItem>

namespace {
// Indices of the template and orientation combo boxes.
const int templateBits = 0;
const int templateBytes = 1;
const int orientationVertical = 0;
const int orientationHorizontal = 1;
} // namespace

ParsBox::ParsBox(QWidget *parent) : QWidget(parent), ui(new Ui_ParsBox)
{
    ui->setupUi(this);
    value = 0;
    ui->tableOrientationBox->setCurrentIndex(orientationVertical);
    orientation = orientationVertical;
    ui->columnRowCount->setValue(8);
    count = 8;
    rebuildTableView();
}

ParsBox::~ParsBox()
{
    delete ui;
}

int ParsBox::numItems() const
{
    // Any other template gives one item, for which setValue fills nothing.
    switch (ui->selectTemplate->currentIndex()) {
    case templateBits:
        return 16;
    case templateBytes:
        return 2;
    default:
        return 1;
    }
}

void ParsBox::setSelectedName(const QString &name)
{
    ui->selectedItem->setText(name);
}

void ParsBox::setValue(int v)
{
    ui->parsView->clearContents();
    // Only the low 16 bits are kept for the split, while the spin box gets v unmasked: v 0x12345
    // keeps 0x2345.
    value = static_cast<quint16>(v & 0xFFFF);
    ui->value->setValue(v);
    switch (ui->selectTemplate->currentIndex()) {
    case templateBits:
        fillAsBits();
        break;
    case templateBytes:
        fillAsBytes();
        break;
    default:
        break;
    }
}

void ParsBox::rebuildTableView()
{
    QTableWidget *view = ui->parsView;
    view->clearContents();
    // Counts down, removing the last row or column each time.
    for (int r = view->rowCount() - 1; r >= 0; --r)
        view->removeRow(r);
    for (int c = view->columnCount() - 1; c >= 0; --c)
        view->removeColumn(c);

    const int items = numItems();
    // Each group of count items takes one label line and one value line, and the group count is
    // rounded up. 16 bits at count 8 give 2 groups, so 4 lines; 2 bytes at count 8 give 1 group,
    // so 2 lines. count must not be 0.
    const int lines = 2 * ((items + count - 1) / count);
    if (orientation == orientationVertical) {
        for (int c = 0; c < count; ++c)
            view->insertColumn(c);
        for (int r = 0; r < lines; ++r)
            view->insertRow(r);
    } else if (orientation == orientationHorizontal) {
        for (int r = 0; r < count; ++r)
            view->insertRow(r);
        for (int c = 0; c < lines; ++c)
            view->insertColumn(c);
    }
    // Puts the kept value back into the emptied table.
    setValue(value);
}

void ParsBox::fillAsBits()
{
    fillItems(QStringLiteral("Bit"), 1);
}

void ParsBox::fillAsBytes()
{
    fillItems(QStringLiteral("Byte"), 8);
}

// Item j of a template is `bits` bits of the value from bit bits x j, labelled with
// the name and j; the cells are sized once, after the last pair.
void ParsBox::fillItems(const QString &name, int bits)
{
    bool placed = false;
    const int items = numItems();
    // Keeps the low bits bits of each item: 1 for a bit, 0xFF for a byte.
    const int mask = (1 << bits) - 1;
    const bool vertical = ui->tableOrientationBox->currentIndex() == orientationVertical;
    for (int j = 0; j < items; ++j) {
        // As bytes, value 0x1234 gives item 0 = 0x34 = 52 and item 1 = 0x12 = 18.
        const int number = (value >> (bits * j)) & mask;
        const QString label = name + QString::number(j);
        // Item j goes to group j / count at position j % count. With count 8, Bit10 is group 1,
        // position 2: vertically its label is at row 2, column 2 and its value at row 3.
        if (vertical)
            placed |= placePair(2 * (j / count), j % count, label, number);
        else
            placed |= placePair(j % count, 2 * (j / count), label, number);
    }
    if (placed)
        resizeToContents();
}

bool ParsBox::fillCellAt(int row, int column, const QString &label, int number)
{
    // Sizes the cells only when the pair was placed.
    if (!placePair(row, column, label, number))
        return false;
    resizeToContents();
    return true;
}

bool ParsBox::placePair(int row, int column, const QString &label, int number)
{
    QTableWidget *view = ui->parsView;
    const bool vertical = ui->tableOrientationBox->currentIndex() == orientationVertical;
    // The value cell is one line past the label, so the bounds check covers both cells.
    const int valueRow = vertical ? row + 1 : row;
    const int valueColumn = vertical ? column : column + 1;
    // A pair that falls outside the table is skipped rather than growing it.
    if (row < 0 || column < 0 || valueRow >= view->rowCount() || valueColumn >= view->columnCount())
        return false;
    // QTableWidget takes the new items and deletes any item already in those cells.
    view->setItem(row, column, new QTableWidgetItem(label));
    view->setItem(valueRow, valueColumn, new QTableWidgetItem(QString::number(number)));
    return true;
}

void ParsBox::resizeToContents()
{
    ui->parsView->resizeColumnsToContents();
    ui->parsView->resizeRowsToContents();
}

void ParsBox::on_columnRowCount_valueChanged(int newCount)
{
    count = newCount;
    rebuildTableView();
}

void ParsBox::on_selectTemplate_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    const int n = numItems();
    // The maximum becomes the item count and count starts at all items in one group, so the table
    // becomes a single pair of lines.
    ui->columnRowCount->setMaximum(n);
    ui->columnRowCount->setValue(n);
    count = n;
    rebuildTableView();
}

void ParsBox::on_tableOrientationBox_currentIndexChanged(int index)
{
    if (index == orientationVertical)
        ui->label->setText(QStringLiteral("Column Count:"));
    else if (index == orientationHorizontal)
        ui->label->setText(QStringLiteral("Row Count:"));
    else
        ui->label->setText(QString());
    orientation = index;
    // count becomes the number of groups under the old count: 16 bits at count 8 become count 2,
    // and at count 4 stay 4. Integer division drops any remainder.
    count = numItems() / count;
    ui->columnRowCount->setValue(count);
    rebuildTableView();
}
