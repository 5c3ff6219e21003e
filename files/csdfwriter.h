#ifndef VORANTIX_CSDFWRITER_H
#define VORANTIX_CSDFWRITER_H

#include <QDateTime>
#include <QVector>

class LogParam;
class QIODevice;
class ProgressPoll;

// A CSDF file: the "#H" header naming the source, the time of writing, the node
// count and the first and last key; "#N" with the names; one "#C" record per point
// of the first parameter (key 'e' 7 and the node count, then the raw values 'f' 7);
// "#;" at the end, after a cancel too. Numbers read as QString::number writes them.
class CsdfWriter
{
public:
    struct Result
    {
        int points = 0;        // "#C" records written
        bool cancelled = false;
        bool writeFailed = false;
    };

    // Why the file cannot hold the names, in the user's words: the first name that
    // holds a line end, which would split the one line of names after "#N". Empty
    // when every name fits.
    static QString unfitName(const QVector<LogParam *> &parameters);

    static Result write(QIODevice &device, const QVector<LogParam *> &parameters, const QString &sourceName,
                        const QDateTime &now = QDateTime::currentDateTime(),
                        ProgressPoll *progress = nullptr);
};

#endif
