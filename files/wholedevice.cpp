#include "files/wholedevice.h"

#include <QIODevice>

bool readWholeDevice(QIODevice &device, QByteArray &bytes)
{
    bytes.clear();
    const qint64 known = device.isSequential() ? 0 : device.size() - device.pos();
    if (known > 0 && known < (1 << 30))
        bytes.reserve(static_cast<int>(known));
    char block[64 * 1024];
    for (;;) {
        const qint64 n = device.read(block, sizeof block);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(block, static_cast<int>(n));
    }
}
