#ifndef VORANTIX_FAILINGFILE_H
#define VORANTIX_FAILINGFILE_H

#include <QFile>

// What readers took from the files that count into it: the bytes handed out and the
// reads asked for, the failed ones included. A reader that loops on a failing read,
// or reads a file it should refuse, shows here whatever the machine's speed.
struct ReadTally
{
    // At most what a reader that gives up at the first failed read asks for: the
    // device's buffer reads ahead, and a short read is asked once more.
    static constexpr qint64 fewReads = 8;

    qint64 bytes = 0;
    qint64 reads = 0;
};

// A file whose reads fail, as on a failing disk or a broken network share, once
// `failAt` bytes of it have been read in all (over every pass a reader makes): every
// further read returns -1 with the error text of EIO, also after a seek back, while
// size() and atEnd() still tell of the whole file. With a tally, every read counts
// into it (a failAt past the size makes a file that only counts).
class FailingFile : public QFile
{
public:
    FailingFile(const QString &path, qint64 failAt, ReadTally *tally = nullptr);

    static QString errorText();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 readLineData(char *data, qint64 maxSize) override;

private:
    qint64 failAt;
    qint64 handedOut = 0;
    ReadTally *tally;
};

#endif
