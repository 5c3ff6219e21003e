#ifndef VORANTIX_CONFIGFILE_H
#define VORANTIX_CONFIGFILE_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QFile;
class QIODevice;
class LogParam;
struct ConfigEntry;

// The widget-free core of the config, view and dictionary files.
// FileOperations wraps it with the message boxes, settings and status line.
namespace ConfigFile {

// Header lines, without their line end.
QString configHeader(); // "Вкл.;Название;Цвет;iq вкл;iq;Множитель;Альт. ось;Тип данных"
QString layoutHeader(); // "Вкл;Альт. ось;Номер слоя"

// The path with the suffix of its file name (from the file name's last '.') replaced
// by ".csv"; a file name without '.' gets ".csv" appended. The folder is never cut.
QString csvPath(const QString &path);

// Whether a config file (or a saved data CSV) can hold the name: a ';' would split
// it into two fields and a line end into two rows, so that it reads back as another
// name with shifted fields.
bool nameFitsConfig(const QString &name);
// The row of the first parameter whose name the config cannot hold, -1 when none.
int firstUnfitName(const QVector<LogParam *> &params);
// The name as a message shows it: each line end as the sign U+21B5, which keeps the
// message's own line whole.
QString nameAsShown(const QString &name);
// The files that split their fields at ';' and their rows at line ends: the
// config, and the saved data CSV (raw or with formula cells), whose header line
// holds the names.
enum class NameFile { Settings, Data };
// Why that file cannot hold the name of row `row` (counted from 0) of the table,
// in the user's words.
QString unfitNameText(const QString &name, int row, NameFile file = NameFile::Settings);
// The same for the first parameter whose name the file cannot hold; empty when
// every name fits.
QString firstUnfitNameText(const QVector<LogParam *> &params, NameFile file);

// One line of each file, without its line end.
QString configLine(const LogParam &param);
QString layoutLine(const LogParam &param);

// Whole file contents, every line ended by "\n", in the files' code page
// (platform/codepage: Windows-1251).
QByteArray configBytes(const QVector<LogParam *> &params);
QByteArray layoutBytes(const QVector<LogParam *> &params);
// UTF-8 without byte-order mark, each non-empty name followed by "\r\n".
QByteArray dictionaryBytes(const QVector<LogParam *> &params);

// Writes the bytes through a QSaveFile: the old file stays as it was unless the
// whole new text was written and committed. Returns true on success; on failure
// *openFailed tells whether the file could not be opened at all, *error holds the
// file's error string.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error, bool *openFailed = nullptr);

// The lines of a text file in the files' code page (a byte-order mark is
// honoured, valid UTF-8 read as UTF-8, else Windows-1251), without their line ends
// ("\n" or "\r\n"); a final line end does not start a further line.
QStringList textLines(const QByteArray &bytes);

// One config row from the fields of a line (the config format's field table).
ConfigEntry configEntry(const QStringList &fields);

// Reads a config from an open device: the first line is skipped, every further line
// of at least seven fields becomes an entry (shorter lines, a blank one for
// instance, are skipped). The caller owns the entries. A read error is no end of
// the file, and a file past the whole-file bound (files/wholedevice) is no config:
// no entries, *readFailed set, and *error says why.
QVector<ConfigEntry *> readConfig(QIODevice &device, bool *readFailed = nullptr, QString *error = nullptr);

// Reads a view from an open device: the first line is skipped; lines of three fields
// (enabled, altAxis, layer) and of two (altAxis, layer; enabled true) become entries.
// A line with any other number of fields refuses the file: false, *entries empty.
// A read error or a file past the whole-file bound gives false as well, with
// *readFailed set and *error saying why. The caller owns the entries.
bool readLayout(QIODevice &device, QVector<ConfigEntry *> *entries, bool *readFailed = nullptr,
                QString *error = nullptr);

// The names of a dictionary file: UTF-8, every non-empty line without its line end,
// sorted case-insensitively (as the name editor and the converter offer them).
QStringList readDictionary(const QByteArray &bytes);
// The same from an open device, a byte-order mark dropped. A read error or a file
// past the whole-file bound gives false, *names untouched and *error saying why.
bool readDictionary(QIODevice &device, QStringList *names, QString *error);
// Opens the file and reads its names, as the name editor and the converter load a
// dictionary. False when it cannot be opened or read: *names untouched, *error the
// text of the warning ("Файл словаря не открылся", or the read failure and why).
bool loadDictionary(QFile &file, QStringList *names, QString *error);

// The values per row that a binary log takes from a config when the user asks for
// it: every line after the header counts as one row, whatever it holds.
struct RowCount
{
    enum class Outcome {
        Counted,    // rows holds the count (0 for a header only)
        Unreadable, // the file could not be opened or read: the values per row stay as they were
    };
    Outcome outcome = Outcome::Unreadable;
    int rows = 0;
    QString error; // when Unreadable: why, in the user's words
};
// Counts the rows of an open device, read whole as the config import reads it (so a
// file past the whole-file bound is unreadable too).
RowCount countRows(QIODevice &device);
RowCount countRows(const QString &path);

} // namespace ConfigFile

#endif
