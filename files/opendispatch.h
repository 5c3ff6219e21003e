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
// Tektronix TDS/TBS 6-column file and a LeCroy ASCII export, as the text reader
// knows them (TextLogReader::scopeOf). A file known as either is read by that
// oscilloscope's rules or refused, never by the generic rule of a delimited log.
// LeCroyTitle: the first line begins as an export's title, but the lines after it
// are not the export's; it is an export under the automatic and the oscilloscope
// entries alone.
enum class Scope { None, LeCroy, LeCroyTitle, Tek };

// The layout of the device's head. The device is read from its start (it is opened
// read-only when it is not open, and then closed again); a device that cannot be
// read is None, and its reader then meets and reports the failure.
Scope scopeOf(QIODevice &device);

// The filter index whose rules read the file, for the index it was chosen under:
// - a TDS file or a LeCroy export under the automatic entry (any suffix but "bin")
//   or under any text entry, 2 to 8: the oscilloscope's own entry (8 or 7); a file
//   whose first line begins as a LeCroy title without the export's form: 7 under
//   the automatic and the Tektronix entry, as under the LeCroy one;
// - any other file under the automatic entry: by its suffix, in any letter case,
//   "bin" 1, "csv" 2, "dat" 7, and -1 (refused) for every other suffix;
// - every other index as it is (an unknown index is refused by the caller).
// `device` is the file (not yet opened); it is looked at only when its head counts.
int readIndex(int filterIndex, const QString &suffix, QIODevice &device);
// The same for the file at `path`.
int readIndex(int filterIndex, const QString &path);

} // namespace OpenDispatch

#endif
