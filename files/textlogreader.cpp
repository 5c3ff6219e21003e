#include "files/textlogreader.h"

#include "data/configentry.h"
#include "data/logparam.h"
#include "files/columnmemory.h"
#include "files/progresspoll.h"
#include "files/samplebudget.h"
#include "files/textchunkplan.h"
#include "files/wholedevice.h"
#include "platform/codepage.h"

#include <QBuffer>
#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

TextLogReader::TextLogReader(const TextLogOptions &readOptions)
    : options(readOptions),
      dateExpression(QRegularExpression::anchoredPattern(QStringLiteral(
          "([0-2][0-9]|(3[01]))/([0][1-9]|(1[0-2]))/([0-9]{4}) ([0-1][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9]):([0-9]{4})"))),
      formulaSeparators(QStringLiteral("[=/^*]"))
{
}

void TextLogReader::setBlockSize(int bytes)
{
    blockSize = qMax(16, bytes);
}

void TextLogReader::setChunkBytes(qint64 bytes)
{
    chunkBytes = qMax<qint64>(1, bytes);
}

void TextLogReader::setHeadLimit(int bytes)
{
    headLimit = qMax(1, bytes);
}

void TextLogReader::setFillCells(qint64 cells)
{
    fillCells = qMax<qint64>(1, cells);
}

void TextLogReader::setReservationCheck(std::function<void(qint64)> check)
{
    reservationCheck = std::move(check);
}

TextLogReader::Result TextLogReader::read(QIODevice &device, const QVector<ConfigEntry *> *config,
                                          ProgressPoll *progress, quint32 &pointCounter)
{
    // Running out of memory anywhere in a read (a huge line, a huge number of columns)
    // ends the read with its own status; nothing half-built is kept.
    try {
        if (!device.isSequential())
            device.seek(0);
        const QByteArray head = device.peek(4);
        const int bom = CodePage::bomLength(head);
        if (bom == 2 || bom == 4) {
            // UTF-16 and UTF-32 logs are rare; they are turned into UTF-8 once, so that
            // lines and cells can be split on bytes like every other log.
            QByteArray wideBytes;
            if (!readWholeDevice(device, wideBytes)) {
                Result failed;
                failed.status = Status::ReadFailed;
                failed.deviceError = device.errorString();
                return failed;
            }
            QBuffer utf8;
            utf8.setData(utf8FromWide(wideBytes, head));
            wideBytes.clear();
            utf8.open(QIODevice::ReadOnly);
            return readLines(utf8, config, progress, pointCounter);
        }
        return readLines(device, config, progress, pointCounter);
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    pending.clear();
    Result outOfMemory;
    outOfMemory.status = Status::OutOfMemory;
    return outOfMemory;
}

QByteArray TextLogReader::utf8FromWide(const QByteArray &wideBytes, const QByteArray &head)
{
    QTextCodec *codec = QTextCodec::codecForUtfText(head, nullptr);
    return codec ? codec->toUnicode(wideBytes).toUtf8() : QByteArray();
}

SampleBudget::Use TextLogReader::planUse() const
{
    return options.drawn ? SampleBudget::Use::Drawn : SampleBudget::Use::Read;
}

size_t TextLogReader::threadsWanted() const
{
    if (options.threads == 1)
        return 1;
    return options.threads > 1 ? static_cast<size_t>(options.threads) : ColumnMemory::usableCores();
}

TextLogReader::Result TextLogReader::readDevice(QIODevice &device, const QVector<ConfigEntry *> *config,
                                                ProgressPoll *progress, quint32 &pointCounter)
{
    Result result;
    Head head;
    Layout layout;
    bool tekColumns = false;
    result.status = readHead(device, head, layout, result.deviceError);
    if (result.status == Status::Read) {
        chooseCodePage(head);
        // A Tektronix 6-column file gives its layout itself: no detection.
        tekColumns = takeTekColumns(head, layout);
        if (!tekColumns)
            result.status = detectDelimiter(head, layout);
    }
    if (result.status == Status::Read && !tekColumns)
        result.status = findDataStart(head, layout);
    if (result.status == Status::Read && !tekColumns)
        result.status = takeLayout(layout);
    if (result.status == Status::Read && tekColumns)
        result.status = checkTdsRows(device, layout, progress, result.line, result.deviceError);
    if (result.status != Status::Read) {
        pending.clear();
        return result;
    }
    head.lines.clear();

    const int count = layout.headerCellCount() - layout.leading;
    // The rows are counted before anything per parameter is made, so that a read
    // that cannot fit in memory is refused before it allocates.
    qint64 rows = 0;
    TextChunkPlan plan(chunkBytes);
    const RowCount counted = countRows(device, layout, &plan, progress, rows);
    if (counted == RowCount::Counted) {
        const SampleBudget budget(count, rows, planUse(), options.loadedLogBytes);
        if (!budget.fits()) {
            pending.clear();
            result.status = Status::TooLargeForMemory;
            result.refusal = budget.refusal();
            return result;
        }
    }
    ParamList &list = result.params;
    list.reserve(count);
    graphColourIndex = 0;
    for (int i = 0; i < count; ++i) {
        LogParam *param = list.append(std::make_unique<LogParam>());
        param->keysInMsec = layout.keysInMsec;
    }
    // A wide head makes millions of names and columns, small heap blocks whose fresh
    // pages cost more than the rest of the read; several threads take them faster.
    const QVector<LogParam *> &items = list.items();
    const size_t setupThreads = count < wideHead ? 1 : threadsWanted();
    ColumnMemory::forBlocks(static_cast<size_t>(count), wideHeadBlock, setupThreads,
                            [&items, &layout](size_t begin, size_t end) {
                                for (size_t i = begin; i < end; ++i)
                                    items.at(static_cast<int>(i))->name =
                                        layout.headerCell(layout.leading + static_cast<int>(i));
                            });
    layout.headerCells.clear();
    if (config) {
        const int rows = qMin(config->size(), list.size());
        for (int i = 0; i < rows; ++i)
            list.at(i)->applyConfig(*config->at(i));
    }

    // One exact reservation per column, after the count: the samples are then written
    // into the parameters' own columns without regrowth, and a wide file of few rows
    // takes little room per column.
    size_t threads = 1;
    switch (counted) {
    case RowCount::Cancelled:
        result.status = Status::Cancelled;
        break;
    case RowCount::ReadFailed:
        result.status = Status::ReadFailed;
        result.deviceError = device.errorString();
        break;
    case RowCount::Counted: {
        // A log of more than one stretch of rows is parsed on several threads.
        if (plan.chunks().size() > 1)
            threads = std::min(threadsWanted(), plan.chunks().size());
        if (reservationCheck)
            reservationCheck(rows * count);
        // The threaded pass writes into columns sized beforehand, on its threads: the
        // system clears fresh pages on first touch, which several threads do faster.
        const bool sized = threads > 1;
        ColumnMemory::forBlocks(static_cast<size_t>(count), count < wideHead ? 1 : wideHeadBlock,
                                std::max(setupThreads, threads), [&items, rows, sized](size_t begin, size_t end) {
                                    for (size_t i = begin; i < end; ++i) {
                                        std::vector<double> &column = items.at(static_cast<int>(i))->samples;
                                        column.reserve(static_cast<size_t>(rows));
                                        ColumnMemory::preferLargePages(column);
                                        if (sized)
                                            column.resize(static_cast<size_t>(rows));
                                    }
                                });
        break;
    }
    case RowCount::Unknown:
        break;
    }
    if (result.status == Status::Read && threads > 1) {
        result.status =
            readChunks(device, layout, list.items(), plan, threads, progress, pointCounter, result.deviceError);
    } else if (result.status == Status::Read) {
        // Rows that could not be counted (a pipe) are held against the same plan as
        // they arrive.
        std::optional<SampleBudget> budget;
        if (counted == RowCount::Unknown)
            budget.emplace(count, 0, planUse(), options.loadedLogBytes);
        QString message;
        result.status = readRows(device, layout, list.items(), progress, pointCounter, message,
                                 budget ? &*budget : nullptr);
        if (result.status == Status::TooLargeForMemory)
            result.refusal = message;
        else
            result.deviceError = message;
    }
    pending.clear();
    // Keys that overflow, or times that are no numbers, place no point anywhere.
    if (result.status == Status::Read && !keysFinite(list.items()))
        result.status = Status::TimesNotFinite;
    if (result.status != Status::Read) {
        list.clear();
        return result;
    }
    for (LogParam *param : list)
        param->setSamples(std::exchange(param->samples, {}));
    return result;
}

bool TextLogReader::keysFinite(const QVector<LogParam *> &list)
{
    if (list.isEmpty())
        return true;
    const LogParam *first = list.first();
    const double points = static_cast<double>(first->samples.size());
    const double last = first->keyOffset + std::max(0.0, points - 1) * first->keyStep;
    return std::isfinite(first->keyOffset) && std::isfinite(first->keyStep) && std::isfinite(last);
}

TextLogReader::RowCount TextLogReader::countRows(QIODevice &device, const Layout &layout, TextChunkPlan *plan,
                                                 ProgressPoll *progress, qint64 &rows)
{
    rows = 0;
    if (layout.restPosition < 0)
        return RowCount::Unknown;
    qint64 lineLength = 0;
    bool lastWasCr = false;
    // The device position of the bytes being scanned, for the stretches of rows.
    qint64 base = layout.dataOffset;
    auto scan = [&](const char *from, const char *end) {
        const char *p = from;
        while (p < end) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char *stop = nl ? nl : end;
            if (stop > p) {
                lineLength += stop - p;
                lastWasCr = stop[-1] == '\r';
            }
            if (!nl)
                return;
            // A line of nothing but its line end is skipped by the row pass.
            if (lineLength - (lastWasCr ? 1 : 0) > 0)
                ++rows;
            lineLength = 0;
            lastWasCr = false;
            p = nl + 1;
            if (plan)
                plan->lineEnd(base + (p - from), rows);
        }
    };
    if (plan)
        plan->start(layout.dataOffset);
    scan(pending.constData() + layout.dataOffset, pending.constData() + pending.size());
    base = layout.restPosition;
    std::vector<char> block(static_cast<size_t>(blockSize));
    for (;;) {
        if (progress && progress->cancelled())
            return RowCount::Cancelled;
        const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
        // A failed read is no end of the file.
        if (n < 0)
            return RowCount::ReadFailed;
        if (n == 0)
            break;
        scan(block.data(), block.data() + n);
        base += n;
    }
    if (lineLength - (lastWasCr ? 1 : 0) > 0)
        ++rows;
    if (plan)
        plan->finish(base, rows);
    // The row pass must start where the head ended; without that there is no read.
    if (!device.seek(layout.restPosition))
        return RowCount::ReadFailed;
    return RowCount::Counted;
}
