/*
 * Holds the loaded parameters as an editable table for the parameter view and the plot.
 * setParameters takes ownership of a parsed list and replaces the rows. setConfig and setLayout
 * copy config or view entries onto the rows by position. The slots pass range, scan and pwm
 * changes on to every parameter. Changes are announced through dataChanged, usually over whole
 * columns; visibilityChanged fires only when an enabled check is set through setData. Each
 * accessor checks the row and the parameter pointer, and answers with a fixed default when either
 * is bad.
 */
#include "data/datamodel.h"

#include "data/configentry.h"
#include "data/logcategories.h"
#include "data/logparam.h"
#include "data/settings.h"


DataModel::DataModel(QObject *parent)
    : QAbstractTableModel(parent),
      header({QStringLiteral("Вкл."), QStringLiteral("Название"), QStringLiteral("Цвет"),
              QStringLiteral("Значение"), QStringLiteral("iq"), QStringLiteral("Множитель"),
              QStringLiteral("Оси"), QStringLiteral("Альт. ось"), QStringLiteral("Номер слоя"),
              QStringLiteral("Тип данных"), QStringLiteral("Данные")})
{
}

DataModel::~DataModel()
{
    // The model owns each parameter; setParameters takes them out of the caller's list.
    qDeleteAll(params);
}

int DataModel::rowCount(const QModelIndex &) const
{
    return params.size();
}

int DataModel::columnCount(const QModelIndex &) const
{
    return header.size();
}

bool DataModel::validRow(int row) const
{
    return row >= 0 && row < params.size();
}

// The enabled, iq and alt-axis columns carry check states, and iq also carries its number. The
// colour column gives its name for display only, so an editor on it starts blank.
QVariant DataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()) || index.column() < 0 || index.column() >= header.size())
        return QVariant();
    const LogParam *p = params.at(index.row());
    if (!p)
        return QVariant();
    const int column = index.column();
    auto checked = [](bool flag) { return QVariant(static_cast<int>(flag ? Qt::Checked : Qt::Unchecked)); };

    // Check-box and colour columns keep the default alignment; every other column is centred.
    if (role == Qt::TextAlignmentRole) {
        switch (column) {
        case ColEnabled:
        case ColColour:
        case ColAltAxis:
            return QVariant();
        default:
            return static_cast<int>(Qt::AlignCenter);
        }
    }
    if (role == Qt::CheckStateRole) {
        switch (column) {
        case ColEnabled: return checked(p->enabled);
        case ColIq: return checked(p->iqEnabled);
        case ColAltAxis: return checked(p->altAxis);
        default: return QVariant();
        }
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case ColName: return p->name;
        case ColColour: return role == Qt::DisplayRole ? QVariant(p->colour.name()) : QVariant();
        case ColValue: return role == Qt::DisplayRole ? QVariant(p->currentValue) : QVariant();
        case ColIq: return p->iq;
        case ColMultiplier: return p->multiplier;
        case ColAxis: return p->axis;
        case ColLayer: return p->layer;
        case ColDataType: return p->dataType;
        case ColValueText: return p->valueText;
        default: return QVariant();
        }
    }
    return QVariant();
}

// Each column reacts to one role, and iq to two. A call with any other role changes nothing, yet
// it still emits dataChanged and returns true.
bool DataModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !validRow(index.row()) || index.column() < 0 || index.column() >= header.size())
        return false;
    LogParam *p = params.at(index.row());
    if (!p)
        return false;
    bool visibility = false;
    switch (index.column()) {
    case ColEnabled:
        if (role == Qt::CheckStateRole) {
            p->enabled = value.toBool();
            visibility = true;
        }
        break;
    case ColName:
        if (role == Qt::EditRole)
            p->name = value.toString();
        break;
    case ColColour:
        if (role == Qt::EditRole) {
            // A text that names no colour keeps the old one rather than drawing black.
            const QColor colour(value.toString());
            if (!colour.isValid())
                return false;
            p->colour = colour;
        }
        break;
    case ColValue:
        // The current value is stored only under DisplayRole; flags gives this column no edit
        // flag, so only code sets it.
        if (role == Qt::DisplayRole)
            p->currentValue = value.toDouble();
        break;
    case ColIq:
        if (role == Qt::EditRole) {
            p->iq = value.toInt();
            // Only the iq and multiplier edits set dirty; the other columns leave it as it is.
            p->dirty = true;
        } else if (role == Qt::CheckStateRole) {
            p->iqEnabled = value.toBool();
            p->dirty = true;
        }
        break;
    case ColMultiplier:
        if (role == Qt::EditRole) {
            p->multiplier = value.toDouble();
            p->dirty = true;
        }
        break;
    case ColAxis:
        if (role == Qt::EditRole)
            p->axis = value.toInt();
        break;
    case ColAltAxis:
        if (role == Qt::CheckStateRole)
            p->altAxis = value.toBool();
        break;
    case ColDataType:
        if (role == Qt::EditRole)
            p->dataType = value.toString();
        break;
    case ColValueText:
        // The text is not taken from value: it is reformatted from the stored current value and
        // data type.
        if (role == Qt::DisplayRole)
            p->formatValue(p->currentValue, p->dataType);
        break;
    default:
        break;
    }
    if (visibility)
        emit visibilityChanged();
    emit dataChanged(index, index, QVector<int>());
    return true;
}

QVariant DataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= header.size())
            return QVariant();
        return header.at(section);
    }
    // Vertical headers number the rows from 1.
    return section + 1;
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const int column = index.column();
    // Every column except enabled, value and alt-axis is editable; iq also gets a check box beside
    // its number.
    if (column != ColEnabled && column != ColValue && column != ColAltAxis)
        result |= Qt::ItemIsEditable;
    if (column == ColIq)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

// A null list keeps the current rows. The old parameters are deleted inside a remove-rows bracket
// before the new ones are inserted, so views never reach freed rows. The pointers are moved, and
// the caller's entries are set to null, so deleting that list's contents afterwards leaves the
// parameters alive.
void DataModel::setParameters(QVector<LogParam *> *list)
{
    if (!list)
        return;
    if (!params.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, params.size() - 1);
        qDeleteAll(params);
        params.clear();
        endRemoveRows();
    }
    const int m = list->size();
    // An empty list inserts no rows, but newData is still emitted.
    if (m > 0)
        beginInsertRows(QModelIndex(), 0, m - 1);
    params.resize(m);
    for (int i = 0; i < m; ++i) {
        params[i] = (*list)[i];
        (*list)[i] = nullptr;
    }
    if (m > 0)
        endInsertRows();
    emit newData();
}

// Entries apply by position. With 5 parameters and 3 entries, rows 0 to 2 change and rows 3 and 4
// keep their settings; a null entry or parameter skips its row.
void DataModel::setConfig(QVector<ConfigEntry *> *entries)
{
    if (!entries)
        return;
    const int n = qMin(params.size(), entries->size());
    for (int i = 0; i < n; ++i) {
        const ConfigEntry *e = entries->at(i);
        LogParam *p = params.at(i);
        if (!e || !p)
            continue;
        p->applyConfig(*e);
    }
    if (n > 0)
        emit dataChanged(index(0, ColEnabled), index(n - 1, ColDataType), QVector<int>());
}

// Copies only enabled, alt axis and layer, and leaves names, colours and scaling as they are.
void DataModel::setLayout(QVector<ConfigEntry *> *entries)
{
    if (!entries)
        return;
    const int n = qMin(params.size(), entries->size());
    // These bound the rows whose enabled flag changed. Changes at rows 2 and 5 announce rows 2 to
    // 5, the unchanged rows between them included.
    int firstSwitched = -1;
    int lastSwitched = -1;
    for (int i = 0; i < n; ++i) {
        const ConfigEntry *e = entries->at(i);
        LogParam *p = params.at(i);
        if (!e || !p)
            continue;
        if (p->enabled != e->enabled) {
            if (firstSwitched < 0)
                firstSwitched = i;
            lastSwitched = i;
        }
        p->enabled = e->enabled;
        p->altAxis = e->altAxis;
        p->layer = e->layer;
    }
    // A view that switches graphs on or off (an imported one) announces those rows'
    // "Вкл." too, so that the plot shows and hides them as after a click; the views
    // the window rebuilds keep every flag and announce no visibility.
    if (firstSwitched >= 0)
        emit dataChanged(index(firstSwitched, ColEnabled), index(lastSwitched, ColEnabled), QVector<int>());
    // The layer column changes with the flags: the table shows it anew, and the
    // plot re-applies only the value axes (it draws nothing from column 8).
    if (n > 0)
        emit dataChanged(index(0, ColAltAxis), index(n - 1, ColLayer), QVector<int>());
}

const QVector<LogParam *> &DataModel::getLogData() const
{
    return params;
}

QString DataModel::paramNameAt(int row) const
{
    // An out-of-range row or a null parameter gives placeholder text.
    return validRow(row) && params.at(row) ? params.at(row)->name : QStringLiteral("<not selected>");
}

bool DataModel::getIsEnabled(int row) const
{
    return validRow(row) && params.at(row) ? params.at(row)->enabled : false;
}

int DataModel::getPlotLayer(int row) const
{
    return validRow(row) && params.at(row) ? params.at(row)->layer : -1;
}

bool DataModel::hasTimeStamps(int row) const
{
    return validRow(row) && params.at(row) ? params.at(row)->isTimeColumn : false;
}

QDateTime DataModel::timeAt(int row, double position) const
{
    return validRow(row) && params.at(row) ? params.at(row)->dateTimeAt(position) : QDateTime();
}

double DataModel::getValue(int row) const
{
    return validRow(row) && params.at(row) ? params.at(row)->currentValue : 0.0;
}

// Announces the column over every row; with no rows it returns, since index(-1, column) would be
// invalid.
void DataModel::announceColumn(int column)
{
    if (params.isEmpty())
        return;
    emit dataChanged(index(0, column), index(params.size() - 1, column), QVector<int>());
}

void DataModel::setEnabledRows(const QVector<int> &rows, bool enabled)
{
    if (params.isEmpty())
        return;
    // Invalid rows are skipped without a word; the whole enabled column is announced regardless.
    for (int row : rows) {
        if (validRow(row) && params.at(row))
            params.at(row)->enabled = enabled;
    }
    announceColumn(ColEnabled);
}

void DataModel::showGraphs(QVector<int> &slctRows)
{
    setEnabledRows(slctRows, true);
}

void DataModel::hideGraphs(QVector<int> &slctRows)
{
    setEnabledRows(slctRows, false);
}

void DataModel::checkAll()
{
    if (params.isEmpty())
        return;
    for (LogParam *p : qAsConst(params)) {
        // checkAll leaves time-stamp columns off, while uncheckAll clears them too.
        if (p && !p->isTimeColumn)
            p->enabled = true;
    }
    announceColumn(ColEnabled);
}

void DataModel::uncheckAll()
{
    if (params.isEmpty())
        return;
    for (LogParam *p : qAsConst(params)) {
        if (p)
            p->enabled = false;
    }
    announceColumn(ColEnabled);
}

// The slots below are connected to spin boxes; the model reads the box's value
// through its property, so it needs no widget class.
bool DataModel::senderValue(int *value) const
{
    // Works only when this runs as a slot for an object with an int value property; a direct call
    // has no sender and returns false.
    const QObject *from = sender();
    if (!from)
        return false;
    const QVariant v = from->property("value");
    if (v.userType() != QMetaType::Int)
        return false;
    *value = v.toInt();
    return true;
}

void DataModel::pwmChanged()
{
    int v = 0;
    if (!senderValue(&v))
        return;
    // The box shows the loaded rate (clamped when it does not fit), or nothing
    // (-1) for a file without one: Enter on it without a new number leaves the
    // keys, and the setting, as they are.
    if (v < 0)
        return;
    // Example: with the first parameter showing 1000 points per second, a box value of 1000 saves
    // nothing and changes no keys.
    if (!params.isEmpty() && params.first() && v == params.first()->shownPointsPerSecond())
        return;
    // The setting is saved before the empty check, so a rate chosen with nothing loaded is still
    // kept.
    if (Settings *settings = Settings::instance())
        settings->setValue(Settings::Pwm, v);
    if (params.isEmpty())
        return;
    for (LogParam *p : qAsConst(params)) {
        if (p)
            p->setPwmRate(v);
    }
    // After the keys change, only the multiplier column is announced.
    announceColumn(ColMultiplier);
}

void DataModel::scanChanged()
{
    int v = 0;
    if (!senderValue(&v))
        return;
    // rangeScan holds the last scan from either this box or rangeChanged, so a repeat of it does
    // nothing.
    if (v == rangeScan)
        return;
    rangeScan = v;
    if (params.isEmpty())
        return;
    for (LogParam *p : qAsConst(params)) {
        if (p)
            p->setScan(v);
    }
    announceColumn(ColMultiplier);
}

void DataModel::rangeChanged(int begin, int end, int scan)
{
    // An unchanged begin, end and scan return at once, so repeated signals skip the work on every
    // parameter.
    if (begin == rangeBegin && end == rangeEnd && scan == rangeScan)
        return;
    rangeBegin = begin;
    rangeEnd = end;
    rangeScan = scan;
    if (params.isEmpty())
        return;
    for (LogParam *p : qAsConst(params)) {
        if (p)
            p->setRange(begin, end, scan);
    }
    announceColumn(ColMultiplier);
}

void DataModel::setValues(QVector<double> vCurrValues)
{
    // A count mismatch drops the whole update and only logs it; no value is assigned.
    if (vCurrValues.size() != params.size()) {
        qCDebug(lcData) << "count current values:" << vCurrValues.size() << ">" << "rows count:" << params.size();
        return;
    }
    for (int i = 0; i < params.size(); ++i) {
        LogParam *p = params.at(i);
        if (!p)
            continue;
        p->currentValue = vCurrValues.at(i);
        // formatValue refreshes the value text from the same number, so both announced columns
        // agree.
        p->formatValue(vCurrValues.at(i), p->dataType);
    }
    announceColumn(ColValue);
    announceColumn(ColValueText);
}

// Changes no flag; it only asks the views to read the enabled column again.
void DataModel::hideNoActive()
{
    announceColumn(ColEnabled);
}
