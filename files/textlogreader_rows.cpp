#include "files/textlogreader.h"

#include "data/logparam.h"
#include "files/columnmemory.h"
#include "files/numberparse.h"
#include "files/textlogreader_row.h"
#include "files/progresspoll.h"
#include "files/samplebudget.h"
#include "platform/codepage.h"

#include <QDateTime>
#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <mutex>

double TextLogReader::rowTime(const char *s, const char *e, const Layout &layout) const
{
    const char *p = s;
    for (int column = 0; p <= e; ++column) {
        const char *cellEnd = TextLogRow::findByte(p, e, layout.delimiter);
        if (column == layout.timeColumn)
            return NumberParse::cellToDouble(p, cellEnd, layout.delimiter);
        p = cellEnd + 1;
    }
    return 0;
}

void TextLogReader::setTimeKey(const QVector<LogParam *> &list, qint64 row, double x, const Layout &layout) const
{
    x *= layout.keyFactor;
    if (row == 0) {
        for (LogParam *param : list)
            param->keyOffset = x;
    } else if (row == 1) {
        const double step = x - list.first()->keyOffset;
        for (LogParam *param : list)
            param->keyStep = step;
    }
}

QString TextLogReader::decode(const char *begin, const char *end) const
{
    const int size = static_cast<int>(end - begin);
    if (codec)
        return codec->toUnicode(begin, size);
    return CodePage::decode(begin, size);
}

bool TextLogReader::missingCellIsMark() const
{
    const char none = 0;
    return cellIsMark(&none, &none, 0.0, PlainCell);
}

// The single pass over the rows, in its steps: each line of the device after the
// head goes to takeLine, which sets the time keys from the first rows and writes the
// row's cells into the parameters' columns; short rows leave their cells to
// fillColumn and fillColumns.
struct TextLogReader::RowPass
{
    RowPass(TextLogReader &reader, const Layout &layout, const QVector<LogParam *> &list, ProgressPoll *progress,
            quint32 &pointCounter, QString &message, const SampleBudget *budget)
        : reader(reader),
          layout(layout),
          list(list),
          progress(progress),
          pointCounter(pointCounter),
          message(message),
          budget(budget),
          size(static_cast<double>(layout.size)),
          changeLog(reader.options.logType == TextLogOptions::LogType::Change),
          missingMarked(changeLog && reader.missingCellIsMark()),
          fillAtEnd(budget != nullptr)
    {
        if (changeLog)
            carry.reset(static_cast<size_t>(list.size()), true);
        columns.reserve(static_cast<size_t>(list.size()));
        for (LogParam *param : list)
            columns.push_back(&param->samples);
    }

    Status run(QIODevice &device);

private:
    Status readLines(QIODevice &device);
    bool takeLine(const char *s, const char *e);
    void takeTime(const char *s, const char *e);
    // Brings a column up to the row about to take its next cell; most rows leave
    // out none, so only the test stays in the row's loop.
    void catchUp(size_t c)
    {
        if (static_cast<qint64>(columns[c]->size()) < rowIndex)
            fillColumn(c, rowIndex);
    }
    void fillColumn(size_t c, qint64 rows);
    bool fillColumns(qint64 rows);

    TextLogReader &reader;
    const Layout &layout;
    const QVector<LogParam *> &list;
    ProgressPoll *const progress;
    quint32 &pointCounter;
    QString &message;
    const SampleBudget *const budget;
    const double size;
    const bool changeLog;
    const bool missingMarked;
    // Rows that were not counted (a pipe) leave their columns behind until the end:
    // until the plan of all rows has been held against the memory, the cells they
    // leave out take none.
    const bool fillAtEnd;
    ChangeCarry carry;
    // The parameters' columns at hand, one step nearer than through the list.
    std::vector<std::vector<double> *> columns;
    qint64 charsRead = 0;
    qint64 rowIndex = 0;
    // First two times alike: the step comes from the first segment's span.
    TextLogRow::TimeSegment segment;
    bool flatStart = false;
    bool spanning = false;
    // Cells left out by the rows since every column was last brought up.
    qint64 missing = 0;
    // Why takeLine stopped the pass.
    Status stopped = Status::Cancelled;
};

TextLogReader::Status TextLogReader::readRows(QIODevice &device, const Layout &layout,
                                              const QVector<LogParam *> &list, ProgressPoll *progress,
                                              quint32 &pointCounter, QString &message, const SampleBudget *budget)
{
    RowPass pass(*this, layout, list, progress, pointCounter, message, budget);
    return pass.run(device);
}

TextLogReader::Status TextLogReader::RowPass::run(QIODevice &device)
{
    const Status read = readLines(device);
    if (read != Status::Read)
        return read;
    if (!fillColumns(rowIndex))
        return Status::Cancelled;
    if (flatStart) {
        for (LogParam *param : list)
            param->keyStep = segment.step() * layout.keyFactor;
    }
    return Status::Read;
}

// The lines after the head: first the bytes the head read ahead (`pending`), then
// the device's, into one buffer that keeps a started line and grows for a line
// longer than itself.
TextLogReader::Status TextLogReader::RowPass::readLines(QIODevice &device)
{
    QByteArray &pending = reader.pending;
    const int blockSize = reader.blockSize;
    std::vector<char> buffer(static_cast<size_t>(qMax(blockSize, pending.size() - layout.dataOffset + 1)));
    size_t have = static_cast<size_t>(pending.size() - layout.dataOffset);
    std::memcpy(buffer.data(), pending.constData() + layout.dataOffset, have);
    pending.clear();
    size_t pos = 0;
    // Where the search for the current line's end goes on: a line longer than the
    // buffer is searched once, not again from its start after every refill.
    size_t searched = 0;
    bool atEnd = false;
    for (;;) {
        const char *base = buffer.data();
        const size_t from = qMax(pos, searched);
        const char *nl = static_cast<const char *>(std::memchr(base + from, '\n', have - from));
        if (nl) {
            if (!takeLine(base + pos, nl))
                return stopped;
            pos = static_cast<size_t>(nl - base) + 1;
            searched = pos;
            continue;
        }
        if (atEnd) {
            if (pos < have && !takeLine(base + pos, base + have))
                return stopped;
            return Status::Read;
        }
        // Keep the started line and fill the rest of the buffer behind it.
        if (pos > 0) {
            std::memmove(buffer.data(), base + pos, have - pos);
            have -= pos;
            pos = 0;
        }
        searched = have;
        if (have == buffer.size())
            buffer.resize(buffer.size() * 2);
        // A line longer than a block is read a block at a time, with a cancel
        // check after each, so that it cannot hold the read for long.
        if (have >= static_cast<size_t>(blockSize) && progress && progress->cancelled())
            return Status::Cancelled;
        const qint64 n =
            device.read(buffer.data() + have, static_cast<qint64>(qMin<size_t>(buffer.size() - have, blockSize)));
        // A failed read is no end of the file: the rows so far are no whole log.
        if (n < 0) {
            message = device.errorString();
            return Status::ReadFailed;
        }
        if (n == 0)
            atEnd = true;
        else
            have += static_cast<size_t>(n);
    }
}

// One line, its line feed removed: the progress, then, unless it is empty, the row.
// False stops the pass (`stopped` says why).
bool TextLogReader::RowPass::takeLine(const char *s, const char *e)
{
    if (e > s && e[-1] == '\r')
        --e;
    charsRead += (e - s) + 2;
    if (progress && !progress->step(static_cast<double>(charsRead), size))
        return false;
    if (e == s)
        return true;
    if (budget && !budget->forRows(rowIndex + 1).fits()) {
        stopped = Status::TooLargeForMemory;
        message = budget->forRows(rowIndex + 1).refusal();
        return false;
    }
    takeTime(s, e);
    const int held = reader.parseRow(
        s, e, layout, list, rowIndex == 0, changeLog ? &carry : nullptr, nullptr,
        [this](size_t c) { catchUp(c); },
        [this](size_t c, double value) { columns[c]->push_back(value); },
        [this] { return !progress || !progress->cancelled(); });
    if (held < 0)
        return false;
    ++rowIndex;
    missing += list.size() - held;
    if (missing >= reader.fillCells && !fillAtEnd) {
        if (!fillColumns(rowIndex))
            return false;
        missing = 0;
    }
    return true;
}

// The first two rows' times set the keys; while the times stay one, the first
// segment's span is followed for the step.
void TextLogReader::RowPass::takeTime(const char *s, const char *e)
{
    if (rowIndex < 2) {
        const double x = reader.options.generatedAxis ? pointCounter++ : reader.rowTime(s, e, layout);
        reader.setTimeKey(list, rowIndex, x, layout);
        spanning = !reader.options.generatedAxis && segment.add(x) && segment.flat();
        flatStart = spanning;
    } else if (spanning) {
        spanning = segment.add(reader.rowTime(s, e, layout));
    }
}

// Brings a column up to `rows` rows: the cells the short rows since its last sample
// left out, one run of one value.
void TextLogReader::RowPass::fillColumn(size_t c, qint64 rows)
{
    std::vector<double> &column = *columns[c];
    const qint64 behind = rows - static_cast<qint64>(column.size());
    if (behind > 0) {
        const double value = changeLog ? carry.takeRun(c, behind, missingMarked) : 0.0;
        column.insert(column.end(), static_cast<size_t>(behind), value);
    }
}

// Brings every column up, column by column, in groups of about `fillCells` cells
// with a cancel check between them; a large group on several threads, since the
// first touch of fresh pages is most of the cost. False when cancelled.
bool TextLogReader::RowPass::fillColumns(qint64 rows)
{
    const size_t count = columns.size();
    for (size_t first = 0; first < count;) {
        size_t last = first;
        qint64 cells = 0;
        for (; last < count && cells < reader.fillCells; ++last)
            cells += qMax<qint64>(0, rows - static_cast<qint64>(columns[last]->size()));
        const size_t threads = cells >= reader.fillCells ? reader.threadsWanted() : 1;
        const size_t group = last - first;
        ColumnMemory::forBlocks(group, std::max<size_t>(1, group / (threads * 8)), threads,
                                [this, first, rows](size_t begin, size_t end) {
                                    for (size_t c = first + begin; c < first + end; ++c)
                                        fillColumn(c, rows);
                                });
        first = last;
        if (first < count && progress && progress->cancelled())
            return false;
    }
    return true;
}

double TextLogReader::convertCell(const char *begin, const char *end, LogParam *param, bool firstRow, int &kind,
                                  QVector<QDateTime> *stamps)
{
    kind = PlainCell;
    if (begin == end)
        return 0.0;
    const size_t size = static_cast<size_t>(end - begin);
    if (std::memchr(begin, '=', size)) {
        kind = FormulaCell;
        return convertFormula(decode(begin, end), param, firstRow);
    }
    // Only a 24-character cell can be a date: the expression waits behind that check.
    if (size == 24 && begin[2] == '/') {
        const QString text = decode(begin, end);
        if (dateExpression.match(text).hasMatch()) {
            kind = DateCell;
            return convertDate(text, param, stamps);
        }
        return NumberParse::toDouble(text);
    }
    return NumberParse::toDouble(decode(begin, end));
}

double TextLogReader::convertFormula(const QString &cell, LogParam *param, bool firstRow)
{
    QString raw = cell.left(cell.indexOf(QLatin1Char('/')));
    raw.replace(QLatin1Char('='), QLatin1Char(' '));
    raw.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = raw.toDouble();
    if (firstRow) {
        const QStringList parts = cell.split(formulaSeparators, Qt::KeepEmptyParts);
        if (parts.size() >= 5) {
            param->iqEnabled = parts.at(2).toInt() == 2;
            param->iq = parts.at(3).toInt();
            param->multiplier = NumberParse::toDouble(parts.at(4));
            param->dirty = true;
        }
    }
    return value;
}

double TextLogReader::convertDate(const QString &cell, LogParam *param, QVector<QDateTime> *stamps)
{
    QString text = cell;
    text.replace(QLatin1Char(' '), QLatin1Char('/'));
    text.replace(QLatin1Char(':'), QLatin1Char('/'));
    const QStringList d = text.split(QLatin1Char('/'));
    const QString iso = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                            .arg(d.at(2), d.at(1), d.at(0), d.at(3), d.at(4), d.at(5), d.at(6).mid(1));
    QDateTime stamp;
    double value = 0.0;
    {
        // Local time goes through the C library's time-zone state (tzset, mktime),
        // which the reader's threads and the converter's tasks take in turn.
        static std::mutex timeZone;
        std::lock_guard<std::mutex> guard(timeZone);
        stamp = QDateTime::fromString(iso, Qt::ISODateWithMs);
        // 31/02 or day 00 match the expression but name no day: no stamp, value 0.
        if (stamp.isValid())
            value = static_cast<double>(stamp.toSecsSinceEpoch());
        else
            stamp = QDateTime();
    }
    if (stamps) {
        stamps->append(stamp);
        return value;
    }
    param->enabled = false;
    param->isTimeColumn = true;
    param->appendTime(stamp);
    return value;
}

bool TextLogReader::cellIsMark(const char *begin, const char *end, double value, int kind) const
{
    switch (options.absentMark) {
    case TextLogOptions::AbsentMark::EmptyCell:
        return begin == end;
    case TextLogOptions::AbsentMark::Number:
        return value == static_cast<double>(options.absentValue);
    case TextLogOptions::AbsentMark::Symbol: {
        const QString &symbol = options.absentSymbol;
        if (symbol.isEmpty())
            return begin == end;
        QString text;
        if (kind == DateCell) {
            text = decode(begin, end);
            text.replace(QLatin1Char(' '), QLatin1Char('/'));
            text.replace(QLatin1Char(':'), QLatin1Char('/'));
        } else {
            // No character of the code pages takes more than four bytes.
            if (end - begin > 4 * symbol.size())
                return false;
            text = decode(begin, end);
            if (kind != FormulaCell)
                text.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        return text == symbol;
    }
    case TextLogOptions::AbsentMark::Never:
        break;
    }
    return false;
}
