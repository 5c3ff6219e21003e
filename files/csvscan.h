#ifndef VORANTIX_CSVSCAN_H
#define VORANTIX_CSVSCAN_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Scanning the start of a delimited text log: which delimiter it uses, which line
// is its header and which its first data line. Only the first 100 lines count.

// How many lines of a file the scans look at.
constexpr int scanLineLimit = 100;

// The candidate (";", " ", ",", "\t") occurring most often in the line, with its count;
// on a tie the earlier candidate. No candidate: the empty text and 0.
QString detectDelimiter(const QString &line, int &count);

// More than `threshold` of the line's cells read as numbers (',' taken as '.'),
// and the line has more cells than that.
bool isDataLine(const QString &line, const QString &delimiter, int threshold);

// Looks for the first data line within the first 100 lines, with the thresholds
// n, n - 1, ..., 1 in turn. Found: 0, `lines` gets the header line (generated as
// TIME;CH1;...;CHn when the data line has no line before it, or an empty one) and
// the data line, `skipped` the number of lines before the data line. Not found: -1.
// The device is read from its start and left at its start.
int findDataStart(QIODevice &file, const QString &delimiter, int n, int &skipped, QStringList &lines);

// The same search on lines already read.
int findDataStart(const QStringList &head, const QString &delimiter, int n, int &skipped, QStringList &lines);

// The search alone: the index in `head` of the first data line, or -1. The lines
// before it are the skipped ones; the one just before it, when not empty, is the
// header.
int findDataLine(const QStringList &head, const QString &delimiter, int n);

// Cell `cell` of a generated header: "TIME" first, then "CH1", "CH2", ....
QString generatedHeaderCell(int cell);
// The whole generated header line: TIME;CH1;...;CH<channels> at the delimiter.
QString generatedHeader(const QString &delimiter, int channels);

// Splits bytes into lines the way a text stream reads them ("\n" ends a line, one
// '\r' before it or at the very end is dropped, a last empty line does not count),
// decoded in the file's code page, at most maxLines of them.
QStringList decodeLines(const QByteArray &bytes, int maxLines = scanLineLimit);

#endif
