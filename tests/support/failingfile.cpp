/*
 * Passes reads on to QFile, clipped so that no more than failAt bytes are ever handed out. Each
 * read, failed ones included, is counted into an optional tally, and later reads fail with the EIO
 * message.
 */
#include "failingfile.h"

#include <cerrno>
#include <cstring>

FailingFile::FailingFile(const QString &path, qint64 failBytes, ReadTally *readTally)
    : QFile(path), failAt(failBytes), tally(readTally)
{
}

QString FailingFile::errorText()
{
    return QString::fromLocal8Bit(std::strerror(EIO));
}

qint64 FailingFile::readData(char *data, qint64 maxSize)
{
    if (tally)
        ++tally->reads;
    if (handedOut >= failAt) {
        setErrorString(errorText());
        return -1;
    }
    // For example, with failAt 100 and 96 already read, a 4096-byte request asks QFile for only 4.
    const qint64 n = QFile::readData(data, qMin(maxSize, failAt - handedOut));
    if (n > 0) {
        handedOut += n;
        if (tally)
            tally->bytes += n;
    }
    return n;
}

qint64 FailingFile::readLineData(char *data, qint64 maxSize)
{
    // Line reads go through readData as well.
    return QIODevice::readLineData(data, maxSize);
}
