#ifndef VORANTIX_LECROYMERGER_H
#define VORANTIX_LECROYMERGER_H

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class ProgressPoll;

// The widget-free core of the LeCroy channel merge: joins the channel
// files C<1-4><name>.dat of one capture into "ALL_" + name + ".dat" beside the first
// input. FileOperations::mergeLecroy wraps it with the progress dialog and the cancel
// flag.
namespace LecroyMerger {

enum Code {
    Written = 0,          // the output was written and committed
    ExportWithoutColumnLine = 250, // an input opens as a LeCroy export but has no column line (nothing written)
    RowWithoutNumbers = 251, // a tab-, ';'- or comma-form row holds no time and value, or a comma-form
                             // row more numbers than those two (nothing written)
    Cancelled = 252,      // cancelled: the partial output was discarded, nothing written
    InputNotOpened = 253, // an input cannot be opened or read (no output left behind)
    OutputNotCreated = 254, // the output cannot be created, written or committed
    NoInputs = 255        // the list is empty
};

struct Hooks
{
    // Called once all inputs are open and the output is created, with the label
    // "Чтение файла \"<first path>+<file name>...\"...".
    std::function<void(const QString &label)> started;
    // Polled once per row before it is written (a cancel ends the merge as Cancelled);
    // hears the whole per cent of the first input's bytes read. May be null.
    ProgressPoll *progress = nullptr;
    // Makes the file object an input is read through (not yet opened); a plain QFile
    // when empty. Tests hand in files whose reads fail part-way.
    std::function<std::unique_ptr<QFile>(const QString &path)> inputFile;
    // Receives the user's text of a RowWithoutNumbers or ExportWithoutColumnLine end,
    // naming the file (and the line). May be null.
    QString *failure = nullptr;
};

// "^C([1-4])([a-zA-Z0-9]+)\.dat$" on a file name: the channel digit and the name,
// both empty when the name does not match.
bool matchChannelFile(const QString &fileName, QString *channel, QString *name);

// The channel files of the capture a chosen channel file belongs to: the paths of the
// files in its folder (files only, in name order, letter case ignored) whose names
// match the pattern with the same name, the chosen file among them. Empty when the
// chosen file's own name does not match.
QStringList captureChannelFiles(const QString &chosenPath);

// The output path for a list of inputs: the first input's folder + "/ALL_" + name +
// ".dat" (name empty when the first input's name does not match the pattern).
QString outputPathFor(const QStringList &inputs);

// A LeCroy ASCII waveform export opens with a title line that begins "LECROY" (after
// a UTF-8 byte-order mark, if any) and a block describing the capture and its
// segments, up to its column line: "Time", one blank, tab or comma, "Ampl" (the
// line end and blanks after it aside). The rows after it are time and value, the
// segments one after the other. Both tests take a line's bytes without its LF.
bool isExportTitle(const char *begin, const char *end);
bool isExportColumnLine(const char *begin, const char *end);
// Bytes the block may take at most, title and column line included; an export
// whose column line does not come within them is refused, as one without it is.
constexpr int exportHeaderLimit = 16 << 20;
// The user's text for a file that opens with the title line but has no column line
// (within the bound), naming the file.
QString exportWithoutColumnLineText(const QString &path);

// Time and value of one input line (split at every single blank, empty parts kept;
// both empty when there are fewer than two parts).
void splitLine(const QString &line, QString *time, QString *value);

// The separator of one row of a channel file (its bytes, without the line end): a
// tab when the row holds one, else a blank, else ';', else ','; 0 when it holds none.
// Tabs and blanks at the row's end are passed over, save that a row of one number
// and a tab after it is of the tab form (its value lost: "1,0E-06<TAB>" is no time 1
// and value 0E-06).
// A decimal comma, often as frequent as the separator or more, never outweighs it.
char rowSeparator(const char *begin, const char *end);

// The merge. Each input that is a LeCroy export has its block up to and including
// the column line passed over, so that its rows are merged as those of a plain
// channel file; an export without its column line ends the merge as
// ExportWithoutColumnLine. A line ends at LF, CR LF or CR. Each row is split at its
// separator (rowSeparator): blank-form rows by splitLine, as ever, and in a
// blank-form input (its first row with a separator has a blank) a line without one
// is a row of an empty time and value; rows at a tab, ';' or ',' must each give a
// time and a value that read as numbers (empty lines aside), and a comma-form row no
// number after them (its decimal commas cannot be told from its separators), else
// the merge ends as RowWithoutNumbers. The output path is stored in outputPath before any file is
// opened (so it is set for every code but NoInputs). Inputs are opened before the
// output is created; the output goes through a QSaveFile, committed only when
// complete, so no partial or empty output is left behind on any failure or cancel.
// A read error on any input ends the merge as InputNotOpened.
int merge(const QStringList &inputs, QString &outputPath, const Hooks &hooks = Hooks());

} // namespace LecroyMerger

#endif
