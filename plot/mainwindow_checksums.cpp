/*
 * Two 16-bit checksums summarise the parameters: calcParamChecksum covers each field the config
 * file stores, calcLayoutSettingsChecksum only the alternate-axis flag and the layer number. Each
 * appends a fixed run of bytes per parameter, in model order, and runs the ISO 3309 CRC over the
 * result. An empty model gives 0 without hashing. The closing handler compares both against the
 * saved baselines to decide whether to ask about saving.
 */
#include "plot/mainwindow.h"

#include "data/datamodel.h"
#include "data/logcategories.h"
#include "data/logparam.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace {

char flagByte(bool flag)
{
    return flag ? 1 : 0;
}

char lowByte(int value)
{
    // Only the low eight bits count, so 1 and 257 give the same byte.
    return static_cast<char>(value & 0xFF);
}

// The whole multiplier, not only its integer part: a change from 1.2 to 1.7 must
// count as a config change like any other edit the config file would store.
void appendDouble(QByteArray &bytes, double value)
{
    quint64 bits = 0;
    // The bit pattern is copied, then put in little-endian order, so the bytes do not depend on
    // the host's byte order.
    std::memcpy(&bits, &value, sizeof bits);
    const quint64 little = qToLittleEndian(bits);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

quint16 checksumOf(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), static_cast<uint>(bytes.size()), Qt::ChecksumIso3309);
}

} // namespace

quint16 MainWindow::calcParamChecksum()
{
    const QVector<LogParam *> params = model->getLogData();
    quint16 crc = 0;
    if (!params.isEmpty()) {
        QByteArray bytes;
        for (const LogParam *p : params) {
            bytes.append(flagByte(p->enabled));
            bytes.append(p->name.toUtf8());
            bytes.append(p->colour.name().toUtf8());
            bytes.append(flagByte(p->iqEnabled));
            bytes.append(lowByte(p->iq));
            appendDouble(bytes, p->multiplier);
            bytes.append(flagByte(p->altAxis));
            bytes.append(p->dataType.toUtf8());
        }
        crc = checksumOf(bytes);
    }
    qCDebug(lcPlot) << "Config checksum:" << crc;
    return crc;
}

quint16 MainWindow::calcLayoutSettingsChecksum()
{
    const QVector<LogParam *> params = model->getLogData();
    quint16 crc = 0;
    if (!params.isEmpty()) {
        QByteArray bytes;
        for (const LogParam *p : params) {
            bytes.append(flagByte(p->altAxis));
            bytes.append(lowByte(p->layer));
        }
        crc = checksumOf(bytes);
    }
    qCDebug(lcPlot) << "View checksum:" << crc;
    return crc;
}
