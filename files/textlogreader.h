#ifndef VORANTIX_TEXTLOGREADER_H
#define VORANTIX_TEXTLOGREADER_H

#include "data/paramlist.h"
#include "files/samplebudget.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class QDateTime;
class QIODevice;
class QTextCodec;
class LogParam;
class ProgressPoll;
class TextChunkPlan;
struct ConfigEntry;

// How a text log is to be read.
struct TextLogOptions
{
    enum class LogType {
        Permanent = 1, // every row holds every value
        Change = 2     // a marked cell repeats the column's previous value
    };
    // How a change log marks "no change".
    enum class AbsentMark {
        Never = 0,     // no cell is a mark
        EmptyCell = 1,
        Number = 2,    // the cell's value equals absentValue
        Symbol = 3     // the cell's text equals absentSymbol (an empty symbol: an empty cell)
    };

    // The options dialog's number of the mark (1, 2, 3); any other number marks nothing.
    static AbsentMark absentMarkOf(int mode)
    {
        return mode >= 1 && mode <= 3 ? static_cast<AbsentMark>(mode) : AbsentMark::Never;
    }

    // Number the points 0, 1, 2, ... instead of reading a time column.
    bool generatedAxis = false;
    LogType logType = LogType::Permanent;
    AbsentMark absentMark = AbsentMark::EmptyCell;
    qint64 absentValue = 0;
    QString absentSymbol;
    // Threads that parse the rows of a large log: 0 one per usable core, 1 a single
    // pass (the converter's tasks, which already read several files at once).
    int threads = 0;
    // The main window draws what is read (every parameter a graph of its own
    // points), and the memory plan counts those points too; the converter does not.
    bool drawn = false;
    // What the log the window shows gives back once this one is in: the plan of a
    // drawn read counts it as room for the graphs (files/samplebudget).
    qint64 loadedLogBytes = 0;
    // The delimiter the user named; 0: detected from the file.
    char delimiter = 0;
    // A plain log's time column holds seconds (oscillograms), not milliseconds.
    bool keysInSeconds = false;
    // The oscilloscope whose own file layout the chosen filter names: a LeCroy ASCII
    // export's header block ahead of its "Time Ampl" line is passed over; a Tektronix
    // TDS/TBS 6-column file is read as time (column D) and one channel (column E).
    enum class ScopeLayout { None, LeCroy, Tek };
    ScopeLayout scopeLayout = ScopeLayout::None;
};

// Reads a delimited text log into one parameter per data column. Widget-free: the
// file layer wraps it with its dialogs, boxes and settings and turns its status into
// the user's texts; the converter's tasks call it through the file layer in batch mode.
//
// The device is read in large blocks into one reused buffer; lines and cells are
// split on bytes and only the head, names, date and formula cells (and numbers the
// plain road does not take) are decoded to text. Every scan is one forward pass, so
// the cost grows with the bytes whatever the line ends or the number of columns.
// Sample storage is reserved once per column, exactly, from a counting pass.
class TextLogReader
{
public:
    enum class Status {
        Read,
        Cancelled,         // the progress poll said stop
        ReadFailed,        // the device failed to read (deviceError holds its text)
        OutOfMemory,
        TooLargeForMemory, // the samples planned exceed the machine's memory (refusal says so)
        NoDelimiter,       // none of the candidates in the detection lines
        NoDataLine,        // no data line in the head at any threshold
        OneHeaderCell,     // the header line holds no delimiter
        NoParameterColumn, // nothing after the leading columns
        NoColumnLine,      // a LeCroy export (by its title) without its column line
        NotTdsRow,         // a line of a TDS file is none of its rows (`line` says which)
        TimesNotFinite     // the time keys are no finite numbers
    };

    struct Result
    {
        Status status = Status::Read;
        QString deviceError;
        // The user's text of a TooLargeForMemory refusal: parameters, rows, memory.
        QString refusal;
        // The line (from 1, the file's first) a NotTdsRow refusal is about.
        qint64 line = 0;
        // The parameters when the status is Read, else empty.
        ParamList params;
    };

    // Lines of the head (the start of the file the layout is taken from), and the bytes
    // they may take at most: well above any real header, far below a whole large file.
    static constexpr int headLines = 100;
    static constexpr int defaultHeadLimit = 16 << 20;

    explicit TextLogReader(const TextLogOptions &options = TextLogOptions());

    // A Tektronix TDS/TBS 6-column capture, known by what the instrument writes at its
    // head: the bytes of the file's first lines (past a byte-order mark), each ended by
    // LF with a CR before it dropped, as the reader splits them, the last one at `end`.
    // Blank lines before the head are passed over. Its first line is the head's first
    // line (five cells or more; "Record Length" and the number of points in A and B,
    // time and value in D and E), or its first two lines carry the head's own labels
    // in A, in the order the instrument writes them ("Record Length", "Sample
    // Interval", "Trigger Point", "Source", ... "Firmware Version"), each beside its
    // value in B (a number where the instrument writes one: the number of points, the
    // interval, a scale). A label is known in any letter case, quoted or not, with or
    // without its blanks. A row's shape alone makes no capture. The first line past
    // tdsLineLimit bytes ends the judgement: no capture has one.
    static bool isTdsCapture(const char *begin, const char *end);
    static constexpr int tdsLineLimit = 4096;
    // The bytes at a file's start that its oscilloscope layout is judged by (see
    // scopeOf), the byte-order mark among them: the first block any read of it takes.
    static constexpr int scopeHeadBytes = 16 << 10;
    // The oscilloscope layout the head of the open device shows, judged from its first
    // scopeHeadBytes alone (only the lines that end within them, the last one where
    // the file ends there), split as read() splits them: CR line ends when those bytes
    // hold a CR and no LF, past a byte-order mark, UTF-16 and UTF-32 turned into UTF-8.
    // A LeCroy export has the export's form: its title line (see LecroyMerger), then a
    // line of its segments ("Segments", "Segment" or "#1") or its column line. A TDS
    // capture is known by isTdsCapture. Else None. `lecroyTitle`, when given, is set
    // when the first line begins as an export's title, whatever follows it. The device
    // is left where the read stopped.
    static TextLogOptions::ScopeLayout scopeOf(QIODevice &device, bool *lecroyTitle = nullptr);
    // The bytes of a UTF-16 or UTF-32 text as UTF-8, the codec taken from the
    // byte-order mark at the start of `head`; nothing when no codec is known.
    static QByteArray utf8FromWide(const QByteArray &wideBytes, const QByteArray &head);

    // Reads the open device from its start. `progress` (may be null) is polled once per
    // line. `pointCounter` numbers the rows that set the time keys when the axis is
    // generated. Parameters are named from the header and then take their settings from
    // `config`, row by row.
    Result read(QIODevice &device, const QVector<ConfigEntry *> *config, ProgressPoll *progress,
                quint32 &pointCounter);

    // Block size of the reads, in bytes (tests make it small to cross block edges).
    void setBlockSize(int bytes);
    // Target size of the stretches of rows parsed on separate threads; a log with
    // fewer bytes of rows is read in a single pass (tests make it tiny).
    void setChunkBytes(qint64 bytes);
    // Byte bound of the head (tests make it small).
    void setHeadLimit(int bytes);
    // The cells that short rows leave out after which the row passes bring every
    // column up to the row (tests make it tiny).
    void setFillCells(qint64 cells);
    // Called with the number of samples of all columns just before they are reserved;
    // tests throw std::bad_alloc from it to take the out-of-memory road.
    void setReservationCheck(std::function<void(qint64 samples)> check);

private:
    enum class Format { Auto, Log };
    // What a cell turned out to be, for the change log's no-change test.
    enum CellKind { PlainCell, FormulaCell, DateCell };

    // The first lines of the file, as bytes and decoded.
    struct Head
    {
        int start = 0;    // where the head's first line begins in `pending` (past a LeCroy header block)
        int end = 0;      // bytes of `pending` that the head's lines take
        int bom = 0;      // bytes before the head's first line (a byte-order mark or the block passed over)
        bool firstLineCut = false; // the byte bound ends inside the first line
        QStringList lines;
    };

    // What the head says about the file's layout.
    struct Layout
    {
        Format format = Format::Auto;
        QString delimiterText;
        int threshold = 0;
        int skipped = 0;
        char delimiter = ';';
        // The header line's cells; none when the data has no header line before it:
        // the header is then generated, "TIME" and "CH1" ... "CH<threshold>", and its
        // cells are made one at a time as they are asked for (a wide line has millions).
        QStringList headerCells;
        bool generatedHeader = false;
        int headerCellCount() const { return generatedHeader ? threshold + 1 : headerCells.size(); }
        QString headerCell(int cell) const;
        int leading = 1;
        int keysInMsec = 1;
        double keyFactor = 1;
        int timeColumn = 0;
        int dataOffset = 0;
        qint64 size = 0;
        qint64 restPosition = 0;
    };

    enum class RowCount { Counted, Unknown, ReadFailed, Cancelled };

    // A change log's repeated values, column by column, over a run of rows. A marked
    // cell repeats the column's last value; before the column's first unmarked cell
    // that value is still unknown when the run does not start the log (a stretch of
    // the threaded pass): such cells are counted and filled in afterwards.
    struct ChangeCarry
    {
        std::vector<double> last;
        std::vector<char> known;
        std::vector<qint64> leadingMarks;

        // `startKnown`: the run starts the log, where the value before any is 0.
        void reset(size_t columns, bool startKnown)
        {
            last.assign(columns, 0.0);
            known.assign(columns, startKnown ? 1 : 0);
            leadingMarks.assign(columns, 0);
        }
        double take(size_t column, double value, bool marked)
        {
            if (marked) {
                if (known[column]) {
                    value = last[column];
                } else {
                    ++leadingMarks[column];
                    value = 0;
                }
            } else {
                known[column] = 1;
            }
            last[column] = value;
            return value;
        }
        // `count` cells in a row of the column that are all one value 0 (the cells a
        // short row leaves out), marked or not: what take() gives each of them.
        double takeRun(size_t column, qint64 count, bool marked)
        {
            if (!marked) {
                known[column] = 1;
                last[column] = 0;
                return 0;
            }
            if (known[column])
                return last[column];
            leadingMarks[column] += count;
            return 0;
        }
    };

    // The lines of a head judged one by one for isTdsCapture: true once they make one.
    class TdsHeadScan
    {
    public:
        bool addLine(const char *begin, const char *end);
        // The head's first two lines that are not blank have been judged, or a line
        // past tdsLineLimit was given: no capture, whatever follows.
        bool stopped() const { return done; }

    private:
        bool done = false;
        // The lines that are not blank so far, and the first one's label (its place
        // among the head's labels; -1 when it is none, or has no value beside it).
        int texts = 0;
        int firstLabel = -1;
    };
    // The end of the lines of `begin`..`end` that end within scopeHeadBytes of the
    // file's start (`begin` being `offset` bytes past it); `end` itself when it is the
    // file's end and within them.
    static const char *scopeHeadEnd(const char *begin, const char *end, int offset, bool fileEnd);

    // A device whose only line ends are CR is read as if they were LF.
    Result readLines(QIODevice &device, const QVector<ConfigEntry *> *config, ProgressPoll *progress,
                     quint32 &pointCounter);
    Result readDevice(QIODevice &device, const QVector<ConfigEntry *> *config, ProgressPoll *progress,
                      quint32 &pointCounter);

    // The threads the options ask for: 1, the number given, or one per usable core.
    size_t threadsWanted() const;
    // What the memory plan counts: the samples alone, or with their graphs.
    SampleBudget::Use planUse() const;
    // The time keys of the parameters read are finite numbers, the last sample's too.
    static bool keysFinite(const QVector<LogParam *> &list);

    // The head analysis, step by step.
    Status readHead(QIODevice &device, Head &head, Layout &layout, QString &deviceError);
    // The oscilloscope layouts (textlogreader_scope.cpp). A LeCroy export's bytes up to
    // its column line go into `pending` and the head starts at that line (an export
    // without it is NoColumnLine); a TDS head, known by its labels, gives the whole
    // layout (false: no TDS head), and every line of the file must then be one of its
    // rows: checkTdsRows finds the first that is not (`progress` may cancel), leaving
    // the device where it was.
    Status passLecroyHeader(QIODevice &device, Head &head, QString &deviceError);
    bool takeTekColumns(const Head &head, Layout &layout) const;
    Status checkTdsRows(QIODevice &device, const Layout &layout, ProgressPoll *progress, qint64 &line,
                        QString &deviceError) const;
    // The code page of the cells, and the head's lines decoded.
    void chooseCodePage(Head &head);
    Status detectDelimiter(const Head &head, Layout &layout) const;
    Status findDataStart(const Head &head, Layout &layout) const;
    Status takeLayout(Layout &layout) const;

    // Counts the data rows; `progress` (may be null) is asked for a cancel once per block.
    RowCount countRows(QIODevice &device, const Layout &layout, TextChunkPlan *plan, ProgressPoll *progress,
                       qint64 &rows);
    // The row passes write each parameter's samples into its own column, reserved
    // (one pass) or sized (the threaded pass) for the counted rows. The cells a short
    // row leaves out are not written one by one across the columns: each column is
    // brought up to the row it takes next in one run, and all of them once the rows
    // since leave out `fillCells` cells, and at the end.
    //
    // `budget`, when the rows were not counted (a pipe), is checked as the rows
    // arrive; once the plan passes it the read stops with TooLargeForMemory and
    // `message` holds the refusal (else the device's error text on ReadFailed).
    Status readRows(QIODevice &device, const Layout &layout, const QVector<LogParam *> &list,
                    ProgressPoll *progress, quint32 &pointCounter, QString &message,
                    const SampleBudget *budget = nullptr);
    // The single pass's steps (textlogreader_rows.cpp).
    struct RowPass;
    Status readChunks(QIODevice &device, const Layout &layout, const QVector<LogParam *> &list,
                      const TextChunkPlan &plan, size_t threads, ProgressPoll *progress, quint32 &pointCounter,
                      QString &deviceError);
    // The threaded pass's steps (textlogreader_chunks.cpp): what a stretch leaves for
    // the pass in file order, what the threads share, and one thread's part.
    struct ChunkOutcome;
    struct ChunkPass;
    class ChunkWorker;

    // The time cell of a data row (0 when the row ends before it).
    double rowTime(const char *begin, const char *end, const Layout &layout) const;
    // Row 0's time sets every parameter's key offset, row 1's their key step.
    void setTimeKey(const QVector<LogParam *> &list, qint64 row, double x, const Layout &layout) const;
    // Converts the parameter cells of one row (line end removed) and hands each value
    // to store(column, value), after catchUp(column) has brought the column up to the
    // row; `carry` applies the change log's marks, `stamps` (one list per column)
    // receives date stamps in place of the parameters. Returns the number of
    // parameter cells the row holds (the columns after them are left to the caller's
    // fill), or -1: a very long row asks goOn() every `pollCells` cells, and false
    // stops it, so that the row is not whole.
    static constexpr int pollCells = 1 << 16;
    // From this many parameters on, their names and columns are made on several
    // threads, in blocks of wideHeadBlock parameters.
    static constexpr int wideHead = 1 << 16;
    static constexpr size_t wideHeadBlock = 4096;
    template <typename CatchUp, typename Store, typename Poll>
    int parseRow(const char *begin, const char *end, const Layout &layout, const QVector<LogParam *> &list,
                 bool firstRow, ChangeCarry *carry, std::vector<QVector<QDateTime>> *stamps, CatchUp &&catchUp,
                 Store &&store, Poll &&goOn);
    // What a cell left out by a short row turns into on a change log: it reads as an
    // empty cell, so whether it marks no change is the same for every such cell.
    bool missingCellIsMark() const;
    // `stamps`, when given, receives a date cell's time stamp in place of the
    // parameter (a worker thread leaves the shared parameters alone).
    double convertCell(const char *begin, const char *end, LogParam *param, bool firstRow, int &kind,
                       QVector<QDateTime> *stamps = nullptr);
    double convertFormula(const QString &cell, LogParam *param, bool firstRow);
    double convertDate(const QString &cell, LogParam *param, QVector<QDateTime> *stamps);
    bool cellIsMark(const char *begin, const char *end, double value, int kind) const;
    QString decode(const char *begin, const char *end) const;

    TextLogOptions options;
    int blockSize = 4 << 20;
    qint64 chunkBytes = qint64(4) << 20;
    int headLimit = defaultHeadLimit;
    // Some 32 MB of samples: a fill between two polls of the cancel stays short.
    qint64 fillCells = qint64(1) << 22;
    std::function<void(qint64)> reservationCheck;
    QTextCodec *codec = nullptr;
    QRegularExpression dateExpression;
    QRegularExpression formulaSeparators;
    // The bytes read ahead of the first data line, kept for the row pass.
    QByteArray pending;
};

#endif
