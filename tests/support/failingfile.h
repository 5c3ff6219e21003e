#ifndef VORANTIX_FAILINGFILE_H
#define VORANTIX_FAILINGFILE_H

#include <QFile>

// A file whose reads fail, as on a failing disk or a broken network share, once
// `failAt` bytes of it have been read in all (over every pass a reader makes): every
// further read returns -1 with the error text of EIO, also after a seek back, while
// size() and atEnd() still tell of the whole file.
class FailingFile : public QFile
{
public:
    FailingFile(const QString &path, qint64 failAt);

    static QString errorText();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 readLineData(char *data, qint64 maxSize) override;

private:
    qint64 failAt;
    qint64 handedOut = 0;
};

#endif
