/*
 * Serves the bytes in content through QIODevice's read path. The device is opened read-only at
 * construction, and every read fails with the EIO message once failAt bytes have been handed out.
 */
#include "failingdevice.h"

#include "failingfile.h"

#include <cstring>

FailingDevice::FailingDevice(const QByteArray &bytes, qint64 failBytes) : content(bytes), failAt(failBytes)
{
    open(QIODevice::ReadOnly);
}

qint64 FailingDevice::readData(char *data, qint64 maxSize)
{
    if (handedOut >= failAt) {
        setErrorString(FailingFile::errorText());
        return -1;
    }
    // For example, with content of 10 bytes and failAt 6, reads of 4 give 4, then 2, then -1.
    const qint64 n = qMin(qMin(maxSize, failAt - handedOut), content.size() - pos());
    if (n <= 0)
        return 0;
    std::memcpy(data, content.constData() + pos(), static_cast<size_t>(n));
    handedOut += n;
    return n;
}
