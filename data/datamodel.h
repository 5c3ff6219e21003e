/*
 * Declares the parameter table model. Column fixes the order of the eleven columns, which must
 * match the header texts built in the constructor. The rows are owned LogParam pointers: the
 * getters answer for one row with defaults on bad input, and the slots take bulk changes from the
 * plot and spin boxes. Range and scan are cached, so an unchanged value costs nothing.
 */
#ifndef VORANTIX_DATAMODEL_H
#define VORANTIX_DATAMODEL_H

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QVector>

class LogParam;
struct ConfigEntry;

// The table of loaded parameters: one row per parameter, eleven columns. Owns the parameters.
class DataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The values index header; a new column needs a header text at the same position.
    enum Column {
        ColEnabled = 0,
        ColName = 1,
        ColColour = 2,
        ColValue = 3,
        ColIq = 4,
        ColMultiplier = 5,
        ColAxis = 6,
        ColAltAxis = 7,
        ColLayer = 8,
        ColDataType = 9,
        ColValueText = 10
    };

    explicit DataModel(QObject *parent = nullptr);
    ~DataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setParameters(QVector<LogParam *> *list);
    void setConfig(QVector<ConfigEntry *> *entries);
    void setLayout(QVector<ConfigEntry *> *entries);
    const QVector<LogParam *> &getLogData() const;

    QString paramNameAt(int row) const;
    bool getIsEnabled(int row) const;
    int getPlotLayer(int row) const;
    bool hasTimeStamps(int row) const;
    QDateTime timeAt(int row, double position) const;
    double getValue(int row) const;

signals:
    void newData();
    void visibilityChanged();

public slots:
    // The rows vector is taken by non-const reference but only read.
    void showGraphs(QVector<int> &slctRows);
    void hideGraphs(QVector<int> &slctRows);
    void checkAll();
    void uncheckAll();
    void pwmChanged();
    void scanChanged();
    void rangeChanged(int begin, int end, int scan);
    void setValues(QVector<double> vCurrValues);
    void hideNoActive();

private:
    bool validRow(int row) const;
    bool senderValue(int *value) const;
    void announceColumn(int column);
    void setEnabledRows(const QVector<int> &rows, bool enabled);

    // Entries may be null, and each reader checks for it.
    QVector<LogParam *> params;
    QStringList header;
    // Nothing applied yet: the first range and scan start always take effect.
    int rangeBegin = -1;
    // Shared by scanChanged and rangeChanged, and both compare against it.
    int rangeScan = -1;
    int rangeEnd = -1;
};

#endif
