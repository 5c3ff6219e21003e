// The row pass of a large text log on several threads. The counting pass has cut
// the rows into stretches of whole lines and sized every column; each thread takes
// stretches in turn, reads them with its own buffer and writes their rows straight
// into their places. What depends on earlier rows is settled afterwards, in file
// order, on the calling thread: the time keys of the first two rows, the date
// stamps and the change log's repeated values at the start of each stretch.
#include "files/textlogreader.h"

#include "data/logparam.h"
#include "files/chunksource.h"
#include "files/numberparse.h"
#include "files/textlogreader_row.h"
#include "files/progresspoll.h"
#include "files/textchunkplan.h"
#include "files/threadstart.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

// What a stretch leaves for the pass in file order.
struct TextLogReader::ChunkOutcome
{
    // Change log: the rows at the stretch's start before the column's first
    // unmarked cell (they repeat the value carried from the stretches before),
    // whether the column has an unmarked cell, and the value its last row took.
    ChangeCarry carry;
    // The stamps of the date cells, per column, in row order.
    std::vector<QVector<QDateTime>> stamps;
};

// What the threads of the pass share: the stretches and the columns they write
// into, the next stretch to take, and why the pass stopped. After the threads, the
// settle steps do in file order what depends on earlier rows.
struct TextLogReader::ChunkPass
{
    ChunkPass(TextLogReader &reader, QIODevice &device, const Layout &layout, const QVector<LogParam *> &list,
              const TextChunkPlan &plan, ProgressPoll *progress)
        : reader(reader),
          layout(layout),
          list(list),
          chunks(plan.chunks()),
          progress(progress),
          changeLog(reader.options.logType == TextLogOptions::LogType::Change),
          missingMarked(changeLog && reader.missingCellIsMark()),
          parameters(list.size()),
          size(static_cast<double>(layout.size)),
          outcomes(chunks.size()),
          source(device)
    {
        columns.reserve(static_cast<size_t>(parameters));
        for (LogParam *param : list)
            columns.push_back(param->samples.data());
    }

    // Parses every stretch on `threads` threads, the calling one among them, which
    // also reports the progress; returns when all have ended.
    void runThreads(size_t threads);
    // One thread's part; nothing it meets leaves it (its own cell reader may find no
    // memory either): the pass then ends as out of memory.
    void runWorker(bool reports);
    // The progress of the bytes parsed so far; a Cancel stops the pass.
    void step();

    // The settle steps, once every stretch is parsed.
    Status settleTimeKeys(QIODevice &device, quint32 &pointCounter, QString &deviceError);
    void settleChangeCarry();
    void settleStamps();

    TextLogReader &reader;
    const Layout &layout;
    const QVector<LogParam *> &list;
    const std::vector<TextChunkPlan::Chunk> &chunks;
    ProgressPoll *const progress;
    const bool changeLog;
    const bool missingMarked;
    const int parameters;
    const double size;
    std::vector<double *> columns;
    std::vector<ChunkOutcome> outcomes;
    ChunkSource source;
    std::atomic<size_t> nextChunk{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> outOfMemory{false};
    // The stretches no longer match the file (it changed or shrank since it was counted).
    std::atomic<bool> stale{false};
    std::atomic<qint64> bytesDone{0};
    // The times of the first two rows.
    double times[2] = {0, 0};
};

// One thread's part of the pass: it takes stretches in turn and parses each with a
// buffer and a cell reader of its own (the expressions and the decoder of the cells).
class TextLogReader::ChunkWorker
{
public:
    ChunkWorker(ChunkPass &pass, bool reports)
        : pass(pass),
          reports(reports),
          cells(pass.reader.options)
    {
        cells.codec = pass.reader.codec;
    }

    // Parses stretches until none is left or the pass stops.
    void run();

private:
    bool parseChunk(size_t index);
    bool readChunk(const TextChunkPlan::Chunk &chunk, bool &ok);
    const char *parseLines(const char *begin, const char *end, bool final, bool &ok);
    bool parseLine(const char *s, const char *e);
    void fillColumn(size_t c, qint64 upTo);
    void fillColumns(qint64 upTo);
    void report();

    ChunkPass &pass;
    const bool reports;
    TextLogReader cells;
    std::vector<char> buffer;
    // Change log: the rows of the stretch each column holds so far.
    std::vector<qint64> filled;
    qint64 unreported = 0;
    // The stretch being parsed, its rows so far and the cells they left out.
    const TextChunkPlan::Chunk *chunk = nullptr;
    ChunkOutcome *out = nullptr;
    qint64 row = 0;
    qint64 missing = 0;
};

void TextLogReader::ChunkWorker::run()
{
    try {
        for (size_t index = pass.nextChunk++; index < pass.chunks.size() && !pass.stop; index = pass.nextChunk++) {
            if (!parseChunk(index))
                pass.stop = true;
            else
                report();
        }
    } catch (...) {
        // Out of memory for a decoded cell or a stamp list.
        pass.outOfMemory = true;
        pass.stop = true;
    }
    pass.bytesDone += unreported;
}

void TextLogReader::ChunkWorker::report()
{
    pass.bytesDone += unreported;
    unreported = 0;
    if (reports && !pass.stop && pass.progress
        && !pass.progress->step(static_cast<double>(pass.bytesDone.load()), pass.size)) {
        pass.cancelled = true;
        pass.stop = true;
    }
}

// One stretch, straight from memory or read a block at a time. True when all its
// rows were parsed; a stretch whose rows are not those counted marks the pass stale.
bool TextLogReader::ChunkWorker::parseChunk(size_t index)
{
    chunk = &pass.chunks[index];
    out = &pass.outcomes[index];
    out->stamps.resize(static_cast<size_t>(pass.parameters));
    if (pass.changeLog) {
        out->carry.reset(static_cast<size_t>(pass.parameters), false);
        filled.assign(static_cast<size_t>(pass.parameters), 0);
    }
    row = 0;
    missing = 0;
    bool ok = true;
    if (const char *bytes = pass.source.memory(*chunk))
        parseLines(bytes, bytes + chunk->bytes, true, ok);
    else if (!readChunk(*chunk, ok))
        return false;
    if (ok && row != chunk->rows)
        pass.stale = true;
    if (ok && row == chunk->rows && pass.changeLog)
        fillColumns(row);
    return ok && row == chunk->rows;
}

// The stretch read into the buffer, a block at a time, each block's whole lines
// parsed and the started one kept. False when the device gave fewer bytes.
bool TextLogReader::ChunkWorker::readChunk(const TextChunkPlan::Chunk &stretch, bool &ok)
{
    const size_t capacity =
        static_cast<size_t>(qMin<qint64>(qMin(pass.reader.blockSize, 1 << 20), stretch.bytes));
    if (buffer.size() < capacity)
        buffer.resize(capacity);
    qint64 position = stretch.position;
    qint64 left = stretch.bytes;
    size_t have = 0;
    while (ok && (left > 0 || have > 0)) {
        if (have == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 wanted = qMin(left, static_cast<qint64>(buffer.size() - have));
        if (wanted > 0 && !pass.source.read(position, buffer.data() + have, wanted)) {
            pass.stale = true;
            return false;
        }
        position += wanted;
        left -= wanted;
        have += static_cast<size_t>(wanted);
        const char *base = buffer.data();
        const char *rest = parseLines(base, base + have, left == 0, ok);
        const size_t kept = static_cast<size_t>(base + have - rest);
        std::memmove(buffer.data(), rest, kept);
        have = kept;
        if (left == 0)
            break;
    }
    return true;
}

// Lines of [begin, end); the last one may lack its line end only at the end of the
// stretch. Returns the start of an unfinished line.
const char *TextLogReader::ChunkWorker::parseLines(const char *begin, const char *end, bool final, bool &ok)
{
    const char *p = begin;
    while (p < end) {
        if (pass.stop.load(std::memory_order_relaxed)) {
            ok = false;
            return p;
        }
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!nl) {
            if (!final)
                return p;
            ok = parseLine(p, end);
            return end;
        }
        if (!parseLine(p, nl)) {
            ok = false;
            return p;
        }
        p = nl + 1;
        if (unreported >= (qint64(64) << 10))
            report();
    }
    return end;
}

// One line into its row's place in the columns. A permanent log's cells left out by
// short rows are the zeros the columns were sized with; a change log's repeat what
// the column holds, and are written in runs: a column when it takes its next cell,
// every column when the rows since leave out `fillCells` cells, and at the end.
bool TextLogReader::ChunkWorker::parseLine(const char *s, const char *e)
{
    unreported += e - s + 1;
    if (e > s && e[-1] == '\r')
        --e;
    if (e == s)
        return true;
    if (row == chunk->rows) {
        pass.stale = true;
        return false;
    }
    const qint64 global = chunk->firstRow + row;
    if (global < 2 && !pass.reader.options.generatedAxis)
        pass.times[global] = pass.reader.rowTime(s, e, pass.layout);
    const bool changeLog = pass.changeLog;
    double *const *columns = pass.columns.data();
    // A very long row lets the reporting thread poll the cancel inside it.
    const int held = cells.parseRow(
        s, e, pass.layout, pass.list, global == 0, changeLog ? &out->carry : nullptr, &out->stamps,
        [this, changeLog](size_t c) {
            if (changeLog) {
                if (filled[c] < row)
                    fillColumn(c, row);
                filled[c] = row + 1;
            }
        },
        [columns, global](size_t c, double value) { columns[c][global] = value; },
        [this] {
            if (reports)
                report();
            return !pass.stop.load();
        });
    if (held < 0)
        return false;
    ++row;
    if (changeLog) {
        missing += pass.parameters - held;
        if (missing >= pass.reader.fillCells) {
            fillColumns(row);
            missing = 0;
        }
    }
    return true;
}

void TextLogReader::ChunkWorker::fillColumn(size_t c, qint64 upTo)
{
    const qint64 from = filled[c];
    if (upTo > from) {
        double *first = pass.columns[c] + chunk->firstRow;
        std::fill(first + from, first + upTo, out->carry.takeRun(c, upTo - from, pass.missingMarked));
        filled[c] = upTo;
    }
}

void TextLogReader::ChunkWorker::fillColumns(qint64 upTo)
{
    for (size_t c = 0; c < filled.size(); ++c)
        fillColumn(c, upTo);
}

void TextLogReader::ChunkPass::runWorker(bool reports)
{
    try {
        ChunkWorker worker(*this, reports);
        worker.run();
    } catch (...) {
        outOfMemory = true;
        stop = true;
    }
}

void TextLogReader::ChunkPass::step()
{
    if (!stop && progress && !progress->step(static_cast<double>(bytesDone.load()), size)) {
        cancelled = true;
        stop = true;
    }
}

void TextLogReader::ChunkPass::runThreads(size_t threads)
{
    std::mutex doneLock;
    std::condition_variable doneSignal;
    size_t running = 0;
    std::vector<std::thread> helpers;
    // Reserved before the first start: no growth can throw while helpers run.
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        {
            std::lock_guard<std::mutex> guard(doneLock);
            ++running;
        }
        bool started = true;
        try {
            helpers.push_back(ThreadStart::start([this, &doneLock, &doneSignal, &running] {
                runWorker(false);
                std::lock_guard<std::mutex> guard(doneLock);
                --running;
                doneSignal.notify_all();
            }));
        } catch (const std::system_error &) {
            started = false;
        } catch (const std::bad_alloc &) {
            started = false;
        }
        if (!started) {
            // No further thread to be had: those started and this one share the rest.
            std::lock_guard<std::mutex> guard(doneLock);
            --running;
            break;
        }
    }
    runWorker(true);
    // The others finish their stretches; progress and Cancel go on meanwhile.
    for (;;) {
        step();
        std::unique_lock<std::mutex> guard(doneLock);
        if (doneSignal.wait_for(guard, std::chrono::milliseconds(20), [&running] { return running == 0; }))
            break;
    }
    for (std::thread &h : helpers)
        h.join();
}

// The time keys from the first two rows, as the single pass sets them. First two
// times alike: the step comes from the first segment's span, which one more pass
// over the time cells finds (such captures are few).
TextLogReader::Status TextLogReader::ChunkPass::settleTimeKeys(QIODevice &device, quint32 &pointCounter,
                                                               QString &deviceError)
{
    const bool generated = reader.options.generatedAxis;
    const qint64 rows = chunks.empty() ? 0 : chunks.back().firstRow + chunks.back().rows;
    for (qint64 r = 0; r < qMin<qint64>(rows, 2); ++r)
        reader.setTimeKey(list, r, generated ? pointCounter++ : times[r], layout);
    if (generated || rows <= 2 || times[0] != times[1])
        return Status::Read;
    TextLogRow::TimeSegment segment;
    bool stopped = false;
    const bool read = TextLogRow::forEachLine(
        device, chunks.front().position, static_cast<size_t>(qMin(reader.blockSize, 1 << 20)),
        [&](const char *s, const char *e) { return s == e || segment.add(reader.rowTime(s, e, layout)); },
        [this, &stopped] { return !(stopped = progress && progress->cancelled()); });
    if (!read) {
        if (stopped)
            return Status::Cancelled;
        deviceError = device.errorString();
        return Status::ReadFailed;
    }
    for (LogParam *param : list)
        param->keyStep = segment.step() * layout.keyFactor;
    return Status::Read;
}

// A change log's marked cells at the start of a stretch repeat the value that the
// stretches before it left (0 before any value).
void TextLogReader::ChunkPass::settleChangeCarry()
{
    std::vector<double> carried(static_cast<size_t>(parameters), 0.0);
    for (size_t k = 0; k < chunks.size(); ++k) {
        const ChunkOutcome &out = outcomes[k];
        for (size_t c = 0; c < carried.size(); ++c) {
            double *first = columns[c] + chunks[k].firstRow;
            std::fill(first, first + out.carry.leadingMarks[c], carried[c]);
            if (out.carry.known[c])
                carried[c] = out.carry.last[c];
        }
    }
}

// The date cells' stamps, stretch after stretch, into their parameters, which the
// date cells make hidden time columns.
void TextLogReader::ChunkPass::settleStamps()
{
    for (int i = 0; i < parameters; ++i) {
        const size_t c = static_cast<size_t>(i);
        int stamps = 0;
        for (const ChunkOutcome &out : outcomes)
            stamps += out.stamps[c].size();
        LogParam *param = list.at(i);
        if (stamps > 0) {
            param->enabled = false;
            param->isTimeColumn = true;
            param->timeStamps.reserve(param->timeStamps.size() + stamps);
            for (const ChunkOutcome &out : outcomes)
                param->timeStamps += out.stamps[c];
        }
    }
}

TextLogReader::Status TextLogReader::readChunks(QIODevice &device, const Layout &layout,
                                                const QVector<LogParam *> &list, const TextChunkPlan &plan,
                                                size_t threads, ProgressPoll *progress, quint32 &pointCounter,
                                                QString &deviceError)
{
    ChunkPass pass(*this, device, layout, list, plan, progress);
    pass.runThreads(threads);
    if (pass.outOfMemory)
        throw std::bad_alloc();
    if (pass.cancelled)
        return Status::Cancelled;
    if (pass.stale) {
        // The file is no longer what was counted: read it again in one pass.
        for (LogParam *param : list) {
            param->samples.clear();
            param->timeStamps.clear();
        }
        if (!device.seek(layout.restPosition)) {
            deviceError = device.errorString();
            return Status::ReadFailed;
        }
        return readRows(device, layout, list, progress, pointCounter, deviceError);
    }
    pending.clear();
    const Status keys = pass.settleTimeKeys(device, pointCounter, deviceError);
    if (keys != Status::Read)
        return keys;
    if (pass.changeLog)
        pass.settleChangeCarry();
    pass.settleStamps();
    return Status::Read;
}
