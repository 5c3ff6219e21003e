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

namespace {

// Where the line in [begin, end) ends, past its line end; `ended` false when no line
// end is in the bytes. A CR that closes full bytes may have its LF after them: the
// line is then taken up to the CR, and the next look starts at it.
qint64 lineLength(const char *begin, qint64 size, bool full, LineEnds ends, bool &ended)
{
    ended = false;
    if (ends == LineEnds::LineFeed) {
        const char *feed = static_cast<const char *>(std::memchr(begin, '\n', static_cast<size_t>(size)));
        ended = feed != nullptr;
        return feed ? feed - begin + 1 : size;
    }
    for (qint64 i = 0; i < size; ++i) {
        if (begin[i] == '\n') {
            ended = true;
            return i + 1;
        }
        if (begin[i] == '\r') {
            if (i + 1 < size) {
                ended = true;
                return begin[i + 1] == '\n' ? i + 2 : i + 1;
            }
            if (full)
                return i;
            ended = true;
            return i + 1;
        }
    }
    return size;
}

} // namespace

LineRead readBoundedLine(QIODevice &device, QByteArray &line, qint64 limit, LineEnds ends)
{
    line.clear();
    char chunk[16 * 1024];
    for (;;) {
        // Looked at first and taken up to the line end: the device is left at the
        // next line, and the search is one pass over the bytes.
        const qint64 n = device.peek(chunk, sizeof chunk);
        // peek gives -1 (or 0) at the end of the data as on an error: only the
        // device's position tells them apart.
        if (n <= 0) {
            if (!device.atEnd())
                return LineRead::Failed;
            return line.isEmpty() ? LineRead::End : LineRead::Line;
        }
        bool ended = false;
        const qint64 take = lineLength(chunk, n, n == qint64(sizeof chunk), ends, ended);
        if (line.size() + take > limit) {
            line.clear();
            return LineRead::TooLong;
        }
        if (device.read(chunk, take) != take)
            return LineRead::Failed;
        line.append(chunk, static_cast<int>(take));
        if (ended)
            return LineRead::Line;
    }
}
