#ifndef VORANTIX_OPENDISPATCH_H
#define VORANTIX_OPENDISPATCH_H

#include <QString>

class QIODevice;

// Which reader's rules a log file is read by, from the file-dialog filter it was
// chosen under, its suffix and, for the oscilloscope captures, its head. Widget-free:
// FileOperations::open reads through it, and so does every caller that hands a file
// to the file layer (the converter's tasks in batch mode).
namespace OpenDispatch {

// The filter indexes whose rules read a file (see logFileFilter).
enum Index {
    Automatic = 0,
    BinaryLog = 1,
    TextLog = 2,       // the text reader with the delimiter detected
    LeCroyCapture = 7, // a LeCroy channel file or ASCII export
    TekCapture = 8     // a Tektronix CSV or TDS/TBS 6-column file
};

// The two oscilloscope layouts known by their head, whatever filter was chosen: a
// Tektronix TDS/TBS 6-column file, by the labels of its first two lines (isTdsHead),
// and a LeCroy ASCII export, by its title line, which begins "LECROY". A file known
// as either is read by that oscilloscope's rules or refused, never by the generic
// rule of a delimited log.
enum class Scope { None, LeCroy, Tek };

// The labels in column A of a TDS/TBS file's first two lines, as its rules read
// them: "Record Length" and "Sample Interval" (blanks around them aside). The lines
// are given without their line ends (and the first without a byte-order mark).
bool isTdsHead(const QString &firstLine, const QString &secondLine);

// The layout of the device's head. The device is read from its start (it is opened
// read-only when it is not open, and then closed again); a device that cannot be
// read is None, and its reader then meets and reports the failure.
Scope scopeOf(QIODevice &device);

// The filter index whose rules read the file, for the index it was chosen under:
// - a TDS file or a LeCroy export under the automatic entry (any suffix but "bin")
//   or under either oscilloscope entry: the oscilloscope's own entry (8 or 7);
// - any other file under the automatic entry: by its suffix, in any letter case,
//   "bin" 1, "csv" 2, "dat" 7, and -1 (refused) for every other suffix;
// - every other index as it is (the CSV entries 2 to 6 keep their rules; an
//   unknown index is refused by the caller).
// `device` is the file (not yet opened); it is looked at only when its head counts.
int readIndex(int filterIndex, const QString &suffix, QIODevice &device);
// The same for the file at `path`.
int readIndex(int filterIndex, const QString &path);

} // namespace OpenDispatch

#endif
