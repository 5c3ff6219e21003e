#ifndef VORANTIX_WHOLEDEVICE_H
#define VORANTIX_WHOLEDEVICE_H

#include <QByteArray>

class QIODevice;

// Reads the rest of an open device into `bytes`. Unlike QIODevice::readAll, a read
// error is told apart from the end of the data: false, and the device's errorString
// says what happened (`bytes` then holds what was read before it).
bool readWholeDevice(QIODevice &device, QByteArray &bytes);

#endif
