#ifndef VORANTIX_WHOLEDEVICE_H
#define VORANTIX_WHOLEDEVICE_H

#include <QByteArray>
#include <QString>

class QIODevice;

// Bytes a config, view or dictionary file may hold: a real one takes a few
// kilobytes, so a larger file is a slip (a log chosen by mistake) and is refused
// before it is read.
constexpr qint64 wholeFileLimit = qint64(64) << 20;

// Reads the rest of an open device into `bytes`. Unlike QIODevice::readAll, a read
// error is told apart from the end of the data: false, and the device's errorString
// says what happened (`bytes` then holds what was read before it).
bool readWholeDevice(QIODevice &device, QByteArray &bytes);

// The same with a bound: a device of more than `limit` bytes is refused (at once when
// its size is known, else as soon as the bound is passed). False on a refusal or a
// read error, `bytes` then empty and *error the reason in the user's words.
bool readWholeDevice(QIODevice &device, QByteArray &bytes, qint64 limit, QString *error);

// The reason given for a file of more than `limit` bytes.
QString fileTooLargeText(qint64 limit);

// One line of an open device, its line end included, that may take at most `limit`
// bytes: a longer one is not read whole (a file without line feeds would otherwise
// be held in memory at once). A line ends at a line feed, or with AnyLineEnd also at
// CR LF and at a CR alone, as older tools end lines.
enum class LineEnds { LineFeed, AnyLineEnd };
enum class LineRead {
    Line,    // `line` holds the next line (the last one may lack its line feed)
    End,     // no more data
    Failed,  // a read error: the device's errorString says what happened
    TooLong  // the line passes the bound; the device is left inside it
};
LineRead readBoundedLine(QIODevice &device, QByteArray &line, qint64 limit, LineEnds ends = LineEnds::LineFeed);

#endif
