#ifndef VORANTIX_EXPORTSINK_H
#define VORANTIX_EXPORTSINK_H

#include <QByteArray>

#include <vector>

class QIODevice;

// Collects the text of an export file in a buffer of its own and hands it to the
// device in large pieces, so that rows can be formatted in place. A failed write
// is remembered; the writers stop at it and the caller reads the device's error.
// flush() leaves nothing in a file device's own buffer, so a caller may commit
// a QSaveFile once the writer reports no failure. A long file is handed to the disk
// as it grows, so that committing it does not wait for all of it at once.
class ExportSink
{
public:
    explicit ExportSink(QIODevice &device);

    // Room for at least `bytes` more; write there and then call advance.
    char *room(int bytes);
    void advance(char *end) { used = static_cast<size_t>(end - buffer.data()); }
    void append(const char *data, int size);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }

    bool flush();
    bool failed() const { return error; }

private:
    QIODevice &device;
    std::vector<char> buffer;
    size_t used = 0;
    qint64 writtenBack = 0;
    bool error = false;
};

#endif
