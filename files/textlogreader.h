#ifndef VORANTIX_TEXTLOGREADER_H
#define VORANTIX_TEXTLOGREADER_H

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
class TextChunkPlan;
struct ConfigEntry;

// How a text log is to be read.
struct TextLogOptions
{
    // Number the points 0, 1, 2, ... instead of reading a time column.
    bool generatedAxis = false;
    // A change log: a marked cell repeats the column's previous value.
    bool changeLog = false;
    // How a change log marks "no change": 1 an empty cell, 2 a number, 3 a character.
    int absentMode = 1;
    qint64 absentValue = 0;
    QString absentSymbol;
    // Threads that parse the rows of a large log: 0 one per usable core, 1 a single
    // pass (the converter's tasks, which already read several files at once).
    int threads = 0;
};

// Reads a delimited text log into one parameter per data column. Widget-free: the
// file layer wraps it with its dialogs, boxes and settings, the converter's tasks
// call it through the file layer in batch mode.
//
// The device is read in large blocks into one reused buffer; lines and cells are
// split on bytes and only the header, names, date and formula cells (and numbers the
// plain road does not take) are decoded to text. Sample storage is reserved once,
// exactly, from a counting pass over the file.
class TextLogReader
{
public:
    // Called once per line with the per cent read so far; false cancels the read.
    using Progress = std::function<bool(int percent)>;

    explicit TextLogReader(const TextLogOptions &options = TextLogOptions());

    // Reads the open device from its start. Returns the empty text on success (the
    // list is then in `result`, owned by the caller), "Отмена" when the progress
    // callback cancelled, otherwise the error text. `pointCounter` numbers the rows
    // that set the time keys when the axis is generated. Parameters are named from
    // the header and then take their settings from `config`, row by row.
    QString read(QIODevice &device, QVector<LogParam *> *&result, const QVector<ConfigEntry *> *config,
                 const Progress &progress, quint32 &pointCounter);

    // Block size of the reads, in bytes (tests make it small to cross block edges).
    void setBlockSize(int bytes);
    // Target size of the stretches of rows parsed on separate threads; a log with
    // fewer bytes of rows is read in a single pass (tests make it tiny).
    void setChunkBytes(qint64 bytes);

private:
    // What a cell turned out to be, for the change log's no-change test.
    enum CellKind { PlainCell, FormulaCell, DateCell };

    // What the head of the file says about its layout.
    struct Layout
    {
        QString format;
        char delimiter = ';';
        QStringList headerCells;
        int leading = 1;
        int keysInMsec = 1;
        double keyFactor = 1;
        int timeColumn = 0;
        int dataOffset = 0;
        qint64 size = 0;
        qint64 restPosition = 0;
    };

    QString readDevice(QIODevice &device, QVector<LogParam *> *&result, const QVector<ConfigEntry *> *config,
                       const Progress &progress, quint32 &pointCounter);
    QString analyseHead(QIODevice &device, Layout &layout);
    QString readRows(QIODevice &device, const Layout &layout, QVector<LogParam *> &list,
                     const Progress &progress, quint32 &pointCounter);
    qint64 countRows(QIODevice &device, const Layout &layout, TextChunkPlan *plan);
    QString readChunks(QIODevice &device, const Layout &layout, QVector<LogParam *> &list,
                       const TextChunkPlan &plan, size_t threads, const Progress &progress,
                       quint32 &pointCounter);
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
    QTextCodec *codec = nullptr;
    QRegularExpression dateExpression;
    QRegularExpression formulaSeparators;
    // The bytes read ahead of the first data line, kept for the row pass.
    QByteArray pending;
};

#endif
