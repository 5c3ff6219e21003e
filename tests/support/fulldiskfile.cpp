/*
 * Counts down the room left and fails each write once it reaches zero.
 */
#include "fulldiskfile.h"

#include <cerrno>
#include <cstring>

FullDiskFile::FullDiskFile(const QString &path, qint64 bytes) : QSaveFile(path), room(bytes) {}

QString FullDiskFile::errorText()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

qint64 FullDiskFile::writeData(const char *data, qint64 size)
{
    if (room <= 0) {
        setErrorString(errorText());
        return -1;
    }
    // A write of 10 bytes with room 4 passes 4 and returns 4; the next write then fails.
    const qint64 n = QSaveFile::writeData(data, qMin(size, room));
    if (n > 0)
        room -= n;
    return n;
}
