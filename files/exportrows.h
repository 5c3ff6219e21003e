#ifndef VORANTIX_EXPORTROWS_H
#define VORANTIX_EXPORTROWS_H

#include <QVector>

#include <vector>

class LogParam;

// The rows of an export: row j holds the first parameter's key of point j and
// every parameter's raw sample of point j (LogParam::pointKey and pointVal), walked
// in order without the per-call modulo of pointVal.
class ExportRows
{
public:
    // The first parameter's plot data is rebuilt first when it is out of date, so
    // the keys are those of the current rate, range and scan start.
    explicit ExportRows(const QVector<LogParam *> &parameters);

    int count() const { return rows; }
    double key(int row) const;
    // The values of the next row, one per parameter in list order.
    const double *next();

    // The progress of a row as the file layer shows it: row * 100 / (count - 1),
    // 0 when there is only one row.
    int percent(int row) const;

private:
    struct Column
    {
        const double *samples = nullptr;
        long long size = 0;
        int begin = 0;
        int count = 0;
        int offset = 0;
    };

    LogParam *first = nullptr;
    int rows = 0;
    std::vector<Column> columns;
    std::vector<double> values;
};

#endif
