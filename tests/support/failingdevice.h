#ifndef VORANTIX_FAILINGDEVICE_H
#define VORANTIX_FAILINGDEVICE_H

#include <QByteArray>
#include <QIODevice>

// A random-access device over bytes in memory that is neither a buffer nor a file
// (readers take no shortcut past its reads), whose reads fail with the error text of
// EIO once `failAt` bytes have been read in all, as FailingFile's do.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(const QByteArray &bytes, qint64 failAt);

    qint64 size() const override { return content.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray content;
    qint64 failAt;
    qint64 handedOut = 0;
};

#endif
