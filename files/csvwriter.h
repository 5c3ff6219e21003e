#ifndef VORANTIX_CSVWRITER_H
#define VORANTIX_CSVWRITER_H

#include <QByteArray>
#include <QVector>

class LogParam;
class QIODevice;
class ProgressPoll;

// The saved data CSV, raw or with formula cells: a header, then one line per point
// of the first parameter; ";" between fields; numbers as QString::number(v, 'g', 10)
// with the regional decimal separator in place of the full stop; the text in the
// 8-bit code page of the program's files.
class CsvWriter
{
public:
    struct Result
    {
        int rows = 0;          // lines of data written
        bool cancelled = false;
        bool writeFailed = false;
    };

    // separator: the decimal separator as it goes into the file (encoded already).
    static Result write(QIODevice &device, const QVector<LogParam *> &parameters, const QByteArray &separator,
                        bool formulas, ProgressPoll *progress = nullptr);
};

#endif
