#ifndef VORANTIX_FIFOWRITER_H
#define VORANTIX_FIFOWRITER_H

// A named pipe in a folder of its own, written from a thread of its own: a reader
// that opens path() gets a sequential device whose size it cannot know, as when a
// log comes through a FIFO. The writer stops when the reader closes its end early.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoWriter
{
public:
    explicit FifoWriter(const QByteArray &bytes)
        : content(bytes)
    {
        // A reader that stops early makes the writes fail with EPIPE, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        fifo = QFile::encodeName(folder.path() + QStringLiteral("/log.csv"));
        made = ::mkfifo(fifo.constData(), 0600) == 0;
        if (made)
            writer = std::thread([this] { write(); });
    }

    ~FifoWriter()
    {
        if (!made)
            return;
        // A writer still waiting for its reader is let go by one that opens and
        // leaves at once: its open returns, and its writes fail for want of a reader.
        const int release = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        if (release >= 0)
            ::close(release);
        writer.join();
    }

    FifoWriter(const FifoWriter &) = delete;
    FifoWriter &operator=(const FifoWriter &) = delete;

    bool isValid() const { return made; }
    QString path() const { return QFile::decodeName(fifo); }

private:
    void write()
    {
        const int fd = ::open(fifo.constData(), O_WRONLY);
        if (fd < 0)
            return;
        const char *p = content.constData();
        qint64 left = content.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(qMin<qint64>(left, 1 << 16)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::close(fd);
    }

    QByteArray content;
    QTemporaryDir folder;
    QByteArray fifo;
    bool made = false;
    std::thread writer;
};

#endif
