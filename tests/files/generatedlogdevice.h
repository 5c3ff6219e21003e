#ifndef VORANTIX_TESTS_GENERATEDLOGDEVICE_H
#define VORANTIX_TESTS_GENERATEDLOGDEVICE_H

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

// A large log made on the fly, never held whole: a head line, then one row repeated up
// to `size` bytes (the last one cut), and the bytes handed out counted. With
// `utf16` the same text in UTF-16 LE after its byte-order mark. Random access, as a
// file's.
class GeneratedLogDevice : public QIODevice
{
public:
    GeneratedLogDevice(const QByteArray &head, const QByteArray &row, qint64 size, bool utf16 = false)
        : headBytes(utf16 ? wide(head, true) : head), rowBytes(utf16 ? wide(row, false) : row), total(size)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return total; }
    bool open(OpenMode mode) override
    {
        at = 0;
        return QIODevice::open(mode);
    }
    bool seek(qint64 position) override
    {
        if (!QIODevice::seek(position))
            return false;
        at = position;
        return true;
    }
    // The bytes handed out since the device was made.
    qint64 bytesRead() const { return handedOut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 start = at;
        const qint64 n = std::max<qint64>(0, std::min(maxSize, total - start));
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = start + i;
            data[i] = at < headBytes.size() ? headBytes.at(static_cast<int>(at))
                                            : rowBytes.at(static_cast<int>((at - headBytes.size()) % rowBytes.size()));
        }
        at += n;
        handedOut += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static QByteArray wide(const QByteArray &latin1, bool bom)
    {
        QByteArray out = bom ? QByteArray("\xff\xfe", 2) : QByteArray();
        for (const char c : latin1)
            out += QByteArray(1, c) + '\0';
        return out;
    }

    QByteArray headBytes;
    QByteArray rowBytes;
    qint64 total;
    qint64 at = 0;
    qint64 handedOut = 0;
};

#endif
