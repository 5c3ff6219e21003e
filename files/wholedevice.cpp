#include "files/wholedevice.h"

#include <QIODevice>

#include <cstring>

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

bool readWholeDevice(QIODevice &device, QByteArray &bytes, qint64 limit, QString *error)
{
    bytes.clear();
    const auto refuse = [&bytes, error](const QString &reason) {
        bytes.clear();
        if (error)
            *error = reason;
        return false;
    };
    const qint64 known = device.isSequential() ? 0 : device.size() - device.pos();
    if (known > limit)
        return refuse(fileTooLargeText(limit));
    if (known > 0)
        bytes.reserve(static_cast<int>(known));
    char block[64 * 1024];
    for (;;) {
        const qint64 n = device.read(block, sizeof block);
        if (n < 0)
            return refuse(device.errorString());
        if (n == 0)
            return true;
        // The size may grow while the file is read, and a sequential device has none.
        if (bytes.size() + n > limit)
            return refuse(fileTooLargeText(limit));
        bytes.append(block, static_cast<int>(n));
    }
}

QString fileTooLargeText(qint64 limit)
{
    return QStringLiteral("Файл слишком большой: больше %1 МБ").arg(limit >> 20);
}

LineRead readBoundedLine(QIODevice &device, QByteArray &line, qint64 limit)
{
    line.clear();
    char chunk[16 * 1024];
    for (;;) {
        // Looked at first and taken up to the line feed: the device is left at the
        // next line, and the search is one pass over the bytes.
        const qint64 n = device.peek(chunk, sizeof chunk);
        // peek gives -1 (or 0) at the end of the data as on an error: only the
        // device's position tells them apart.
        if (n <= 0) {
            if (!device.atEnd())
                return LineRead::Failed;
            return line.isEmpty() ? LineRead::End : LineRead::Line;
        }
        const char *feed = static_cast<const char *>(std::memchr(chunk, '\n', static_cast<size_t>(n)));
        const qint64 take = feed ? feed - chunk + 1 : n;
        if (line.size() + take > limit) {
            line.clear();
            return LineRead::TooLong;
        }
        if (device.read(chunk, take) != take)
            return LineRead::Failed;
        line.append(chunk, static_cast<int>(take));
        if (feed)
            return LineRead::Line;
    }
}
