/*
 * Edits and paints the cells of the parameter table for views over a DataModel. createEditor picks
 * a widget per column. setEditorData and setModelData move values between that widget and the
 * model, refusing names the config file cannot hold and leaving an unchanged multiplier unrounded.
 * editorEvent toggles check boxes and opens a colour dialog without opening an editor, and paint
 * draws every column itself instead of the base class. A dictionary file loaded by setDictionary
 * feeds one completer, which the name editors share.
 */
#include "plot/itemdelegate.h"

#include "data/datamodel.h"
#include "files/configfile.h"
#include "plot/decimalspinbox.h"
#include "plot/integerspinbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <climits>
#include <limits>

namespace {

// A dynamic property on the multiplier editor that holds the value it showed when opened;
// setModelData compares against it.
const char *const shownValueProperty = "vorantixShownValue";

bool isCheckColumn(int column)
{
    // These two columns hold check boxes that editorEvent toggles directly rather than through an
    // editor.
    return column == DataModel::ColEnabled || column == DataModel::ColAltAxis;
}

// The click area of a check-box cell: the style's check-box click area, centred
// in the cell.
QRect checkClickArea(const QStyleOptionViewItem &option)
{
    // Only the size of the style's rectangle is kept: the rectangle is recentred because paint
    // draws the indicator in the cell's centre, and clicks must hit where it is drawn.
    const QRect styleRect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option);
    QRect area(QPoint(0, 0), styleRect.size());
    area.moveCenter(option.rect.center());
    return area;
}

void toggleCheck(QAbstractItemModel *model, const QModelIndex &index)
{
    // This writes a bool, not a Qt::CheckState; any non-zero state reads as on and becomes off.
    model->setData(index, !index.data(Qt::CheckStateRole).toBool(), Qt::CheckStateRole);
}

QStyle::State checkState(QStyle::State itemState, const QModelIndex &index, int column)
{
    // Focus is cleared so the indicator draws no focus mark of its own; paint draws one frame for
    // the whole cell.
    QStyle::State state = itemState & ~QStyle::State_HasFocus;
    // Anything but Qt::Checked, partial included, is drawn as off.
    const bool on = index.sibling(index.row(), column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return state | (on ? QStyle::State_On : QStyle::State_Off);
}

} // namespace

ItemDelegate::ItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

ItemDelegate::~ItemDelegate() = default;

bool ItemDelegate::setDictionary(QString dictionaryFile)
{
    // An unchanged or empty path returns false before any reading, so picking the same file again
    // does not reload it.
    if (dictionaryFile == dictionaryPath || dictionaryFile.isEmpty())
        return false;
    // inputFile, when set, supplies the device to read instead of a file opened from disk.
    const std::unique_ptr<QFile> file = inputFile ? inputFile(dictionaryFile) : std::make_unique<QFile>(dictionaryFile);
    // A file that cannot be opened or read whole leaves the previous dictionary.
    QStringList words;
    QString error;
    if (!ConfigFile::loadDictionary(*file, &words, &error)) {
        QMessageBox::warning(nullptr, QStringLiteral("Ошибка открытия файла"), error, QMessageBox::Ok);
        return false;
    }
    dictionary = words;
    dictionaryPath = dictionaryFile;
    // The completer is rebuilt over the new word list and parented to the delegate; editors
    // created after this use the new list.
    delete completer;
    completer = new QCompleter(dictionary, this);
    return true;
}

QWidget *ItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Invalid indexes and columns not listed below get the toolkit's default editor.
    if (!index.isValid())
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (index.column()) {
    case DataModel::ColName: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // A name typed and confirmed must not end up in the dictionary's list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (completer) {
            // The drop-down shows the dictionary words, the same model the completer matches
            // against.
            combo->setModel(completer->model());
            combo->view()->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
            combo->setCompleter(completer);
        }
        return combo;
    }
    case DataModel::ColDataType: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems({QStringLiteral("Double"), QStringLiteral("Hex"), QStringLiteral("Bits")});
        return combo;
    }
    case DataModel::ColMultiplier: {
        auto *spin = new DecimalSpinBox(parent);
        spin->setDecimals(4);
        // An unbounded range, so the four decimals are the only limit on what can be typed.
        spin->setRange(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
        // This start value is replaced by the cell's value when setEditorData runs.
        spin->setValue(1);
        return spin;
    }
    case DataModel::ColIq:
    case DataModel::ColAxis: {
        // What the toolkit's own editor of an int would be, with a reading of typed
        // numbers that ignores the locale's separators.
        auto *spin = new IntegerSpinBox(parent);
        spin->setFrame(false);
        // The full int range, so the editor adds no bounds of its own to iq and axis.
        spin->setRange(INT_MIN, INT_MAX);
        return spin;
    }
    case DataModel::ColLayer: {
        // Shown, not changed: layers change through the move of the context menu.
        auto *spin = new IntegerSpinBox(parent);
        spin->setRange(0, INT_MAX);
        // Disabled, so the value shows but cannot be typed or stepped.
        spin->setEnabled(false);
        return spin;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void ItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    if (index.column() == DataModel::ColName || index.column() == DataModel::ColDataType) {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setEditText(index.data(Qt::DisplayRole).toString());
        // The name column goes on to the base class as well; the type column stops here.
        if (index.column() == DataModel::ColDataType)
            return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
    // The editor shows the multiplier to four decimals; what it showed is kept to
    // tell an edit from a mere Enter.
    if (index.column() == DataModel::ColMultiplier) {
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor))
            spin->setProperty(shownValueProperty, spin->value());
    }
}

void ItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    if (index.column() == DataModel::ColName || index.column() == DataModel::ColDataType) {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo)
            return;
        const QString text = combo->currentText();
        // A name the config file cannot hold is refused: the model keeps the old name, and the
        // warning comes later.
        if (index.column() == DataModel::ColName && !ConfigFile::nameFitsConfig(text)) {
            refuseName(text);
            return;
        }
        model->setData(index, text, Qt::EditRole);
        // Writing the value text cell makes the model format the value anew in the
        // new type.
        if (index.column() == DataModel::ColDataType)
            model->setData(index.sibling(index.row(), DataModel::ColValueText), 0, Qt::DisplayRole);
        return;
    }
    // The number editors take their text when it is interpreted: what is typed
    // counts, also when the editor closes by losing the focus.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        spin->interpretText();
    // Opened and confirmed without a change: the multiplier stays as it is, not
    // rounded to the editor's four decimals.
    if (index.column() == DataModel::ColMultiplier) {
        auto *spin = qobject_cast<QDoubleSpinBox *>(editor);
        const QVariant shown = editor->property(shownValueProperty);
        // For example, a multiplier of 0.123456 shows as 0.1235; Enter without a change returns
        // here, and the model keeps 0.123456.
        if (spin && shown.isValid() && spin->value() == shown.toDouble())
            return;
    }
    // Writes the editor's user property, its value, into the model.
    QStyledItemDelegate::setModelData(editor, model, index);
}

void ItemDelegate::refuseName(const QString &name) const
{
    // The box comes once the view has closed the editor: a modal box inside the
    // commit would take the focus from the editor, whose focus-out closes and
    // releases it while the commit still runs. One refusal shows one box.
    if (refusalPending)
        return;
    refusalPending = true;
    const QString text = QStringLiteral("Название \"%1\" не принято: в названии не может быть \";\" или перевода "
                                        "строки, в файле настроек они разделяют поля и строки.\n"
                                        "Название параметра осталось прежним.")
                             .arg(ConfigFile::nameAsShown(name));
    // A zero-delay timer runs after the current event has returned; because it is tied to the
    // delegate, no box comes once the delegate is gone. The flag clears only after the box closes,
    // so refusals while it is open add no second box.
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox::warning(nullptr, QStringLiteral("Недопустимое название"), text, QMessageBox::Ok);
        refusalPending = false;
    });
}

bool ItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    // Without an index, an event or a model there is nothing to toggle, so the base class decides.
    if (!index.isValid() || !event || !model)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const int column = index.column();
    if (isCheckColumn(column)) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release outside the indicator is still consumed, so a click beside the box neither
            // toggles it nor starts an edit.
            if (mouse->button() == Qt::LeftButton && checkClickArea(option).contains(mouse->pos()))
                toggleCheck(model, index);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Every other key is consumed as well, so typing on a check cell opens no editor.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
                toggleCheck(model, index);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    if (column == DataModel::ColColour) {
        bool ask = false;
        // A left double-click or Space opens the dialog; other event types go to the base class.
        if (event->type() == QEvent::MouseButtonDblClick)
            ask = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::KeyPress)
            ask = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        else
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (ask) {
            // The dialog starts from the cell's colour name; cancelling gives an invalid colour
            // and leaves the model untouched.
            const QColor chosen = QColorDialog::getColor(QColor(index.data(Qt::DisplayRole).toString()), nullptr,
                                                         QString());
            if (chosen.isValid())
                model->setData(index, chosen.name(), Qt::EditRole);
        }
        // Any key press is consumed here, so only Space acts on the colour cell.
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    // initStyleOption fills the state, palette and check data from the model; the base class paint
    // is not used, so each column is drawn below.
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Text goes through the application style, while the panel and the indicators go through the
    // widget's style.
    QStyle *appStyle = QApplication::style();

    // Background, selection and hover are drawn first, under the content.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    // Five pixels of padding on each side of the text.
    const QRect textArea = opt.rect.adjusted(5, 0, -5, 0);
    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool selected = opt.state & QStyle::State_Selected;
    // Selected text in an inactive window takes the inactive palette group.
    const QPalette::ColorGroup group =
        enabled && (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    painter->save();
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    auto drawText = [&](const QRect &rect, int alignment, const QString &text) {
        // With QPalette::NoRole, drawItemText keeps the painter's pen, so the colour set above
        // applies.
        appStyle->drawItemText(painter, rect, alignment, opt.palette, enabled, text, QPalette::NoRole);
    };
    // A number too wide for its cell is cut visibly at its end ("-846.0…"):
    // clipped at the left, "-846.0000" would read "46.0000".
    auto drawNumber = [&](const QRect &rect, int alignment, const QString &text) {
        drawText(rect, alignment, painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
    };
    auto drawCheck = [&](const QRect &rect, int column) {
        QStyleOptionViewItem check = opt;
        check.rect = rect;
        check.state = checkState(opt.state, index, column);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    };

    const QVariant value = index.data(Qt::DisplayRole);
    const int centreV = Qt::AlignVCenter;
    switch (index.column()) {
    case DataModel::ColEnabled:
    case DataModel::ColAltAxis: {
        // The style's own indicator size, centred in the cell where its click area
        // is: stretched over the cell's width it would draw as a wide bar.
        QRect rect(QPoint(0, 0), style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).size());
        rect.moveCenter(opt.rect.center());
        drawCheck(rect, index.column());
        break;
    }
    case DataModel::ColName:
    case DataModel::ColDataType:
        drawText(textArea, Qt::AlignLeft | centreV, value.toString());
        break;
    case DataModel::ColColour: {
        // The swatch is centred in the padded area; corners at −7 and +8 give a 16-pixel square,
        // since QRect(point, point) includes both ends.
        const QPoint c(textArea.center().x(), opt.rect.center().y());
        painter->fillRect(QRect(QPoint(c.x() - 7, c.y() - 7), QPoint(c.x() + 8, c.y() + 8)),
                          QColor(value.toString()));
        break;
    }
    case DataModel::ColValue:
        // Two decimals: 12.3456 shows as 12.35.
        drawNumber(textArea, Qt::AlignRight | centreV, QString::number(value.toDouble(), 'f', 2));
        break;
    case DataModel::ColIq: {
        // The number takes the height of the style's text row, and the cell's own check indicator
        // is drawn at the style's indicator place.
        const QRect item = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QRect rect(textArea.left(), item.top(), textArea.width(), item.height());
        drawNumber(rect, Qt::AlignCenter, QString::number(value.toInt()));
        drawCheck(style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget), index.column());
        break;
    }
    case DataModel::ColMultiplier:
        // Six significant digits: 1234.56789 shows as 1234.57 and 0.000012345 as 1.2345e-05.
        drawNumber(textArea, Qt::AlignCenter, QString::number(value.toDouble(), 'g', 6));
        break;
    case DataModel::ColAxis:
    case DataModel::ColLayer:
        drawNumber(textArea, Qt::AlignCenter, QString::number(value.toInt()));
        break;
    case DataModel::ColValueText:
        // The model has already formatted this text; here it is only elided.
        drawNumber(textArea, Qt::AlignRight | centreV, value.toString());
        break;
    default:
        break;
    }
    painter->restore();

    // The cell's own focus frame, one pixel in from its edges, in black or white by the brightness
    // of the background.
    if (opt.state & QStyle::State_HasFocus) {
        const QPalette::ColorGroup frameGroup = enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor background = opt.palette.color(frameGroup, selected ? QPalette::Highlight : QPalette::Window);
        QColor frame = opt.palette.color(QPalette::WindowText);
        if (background.isValid())
            frame = background.value() >= 128 ? Qt::black : Qt::white;
        const QPen previous = painter->pen();
        painter->setPen(QPen(QBrush(frame), 1, Qt::SolidLine));
        // With a one-pixel pen, drawRect covers one pixel past its right and bottom, so −2 there
        // matches the +1 at the top-left.
        painter->drawRect(QRect(opt.rect.topLeft() + QPoint(1, 1), opt.rect.bottomRight() - QPoint(2, 2)));
        painter->setPen(previous);
    }
}
