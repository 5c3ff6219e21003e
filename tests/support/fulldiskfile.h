#ifndef VORANTIX_FULLDISKFILE_H
#define VORANTIX_FULLDISKFILE_H

#include <QSaveFile>

// A save file on a disk that fills up after `room` bytes: the write that crosses the
// bound takes what still fits and returns that count without an error, as the
// system's write does, and every later write fails with the error text of ENOSPC.
// Nothing reaches the target until a commit, so the old file stays as it was.
class FullDiskFile : public QSaveFile
{
public:
    FullDiskFile(const QString &path, qint64 room);

    static QString errorText();

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 room;
};

#endif
