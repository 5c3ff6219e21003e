#include "failingfile.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

FailingFile::FailingFile(const QString &path, qint64 failBytes) : QFile(path), failAt(failBytes) {}

QString FailingFile::errorText()
{
    return QString::fromLocal8Bit(std::strerror(EIO));
}

qint64 FailingFile::readData(char *data, qint64 maxSize)
{
    // Where the system will read next: the descriptor's own position.
    const qint64 at = ::lseek(handle(), 0, SEEK_CUR);
    if (at < 0 || at >= failAt) {
        setErrorString(errorText());
        return -1;
    }
    return QFile::readData(data, qMin(maxSize, failAt - at));
}

qint64 FailingFile::readLineData(char *data, qint64 maxSize)
{
    // Line reads go through readData as well.
    return QIODevice::readLineData(data, maxSize);
}
