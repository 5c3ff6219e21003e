// The row pass of a large text log on several threads. The counting pass has cut
// the rows into stretches of whole lines and sized every column; each thread takes
// stretches in turn, reads them with its own buffer and writes their rows straight
// into their places. What depends on earlier rows is settled afterwards, in file
// order, on the calling thread: the time keys of the first two rows, the date
// stamps and the change log's repeated values at the start of each stretch.
#include "files/textlogreader.h"

#include "data/logparam.h"
#include "files/numberparse.h"
#include "files/textlogreader_row.h"
#include "files/progresspoll.h"
#include "files/textchunkplan.h"
#include "files/threadstart.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileDevice>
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

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

// The bytes of the log for several threads at once: straight from memory for a
// buffer, by positioned reads for a file, else one read at a time under a lock.
class ChunkSource
{
public:
    explicit ChunkSource(QIODevice &source)
        : device(source)
    {
        if (auto *buffer = qobject_cast<QBuffer *>(&device)) {
            direct = buffer->buffer().constData();
            directSize = buffer->buffer().size();
        }
#if defined(Q_OS_UNIX)
        else if (auto *file = qobject_cast<QFileDevice *>(&device)) {
            handle = file->handle();
        }
#endif
    }

    // The whole stretch in memory, or nullptr when it must be read.
    const char *memory(const TextChunkPlan::Chunk &chunk) const
    {
        if (direct && chunk.position + chunk.bytes <= directSize)
            return direct + chunk.position;
        return nullptr;
    }

    // Reads exactly `size` bytes at `position`; false when the device gave fewer.
    bool read(qint64 position, char *to, qint64 size)
    {
#if defined(Q_OS_UNIX)
        if (handle >= 0) {
            while (size > 0) {
                const ssize_t n = ::pread(handle, to, static_cast<size_t>(size), static_cast<off_t>(position));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                to += n;
                position += n;
                size -= n;
            }
            return true;
        }
#endif
        std::lock_guard<std::mutex> guard(lock);
        if (!device.seek(position))
            return false;
        while (size > 0) {
            const qint64 n = device.read(to, size);
            if (n <= 0)
                return false;
            to += n;
            size -= n;
        }
        return true;
    }

private:
    QIODevice &device;
    const char *direct = nullptr;
    qint64 directSize = 0;
    int handle = -1;
    std::mutex lock;
};

} // namespace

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

TextLogReader::Status TextLogReader::readChunks(QIODevice &device, const Layout &layout,
                                                const QVector<LogParam *> &list, const TextChunkPlan &plan,
                                                size_t threads, ProgressPoll *progress, quint32 &pointCounter,
                                                QString &deviceError)
{
    const bool changeLog = options.logType == TextLogOptions::LogType::Change;
    const bool missingMarked = changeLog && missingCellIsMark();
    const std::vector<TextChunkPlan::Chunk> &chunks = plan.chunks();
    const int parameters = list.size();
    std::vector<double *> columns;
    columns.reserve(static_cast<size_t>(parameters));
    for (LogParam *param : list)
        columns.push_back(param->samples.data());
    std::vector<ChunkOutcome> outcomes(chunks.size());

    ChunkSource source(device);
    std::atomic<size_t> nextChunk{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> outOfMemory{false};
    // The stretches no longer match the file (it changed or shrank since it was counted).
    std::atomic<bool> stale{false};
    std::atomic<qint64> bytesDone{0};
    double times[2] = {0, 0};
    const double size = static_cast<double>(layout.size);

    // Parses stretches until none is left; the calling thread also reports progress.
    auto work = [&](bool reports) {
        // Cells are converted with the worker's own expressions and decoder.
        TextLogReader cells(options);
        cells.codec = codec;
        std::vector<char> buffer;
        // Change log: the rows of the stretch each column holds so far.
        std::vector<qint64> filled;
        qint64 unreported = 0;
        auto report = [&] {
            bytesDone += unreported;
            unreported = 0;
            if (reports && !stop && progress && !progress->step(static_cast<double>(bytesDone.load()), size)) {
                cancelled = true;
                stop = true;
            }
        };

        auto parseChunk = [&](size_t index) -> bool {
            const TextChunkPlan::Chunk &chunk = chunks[index];
            ChunkOutcome &out = outcomes[index];
            out.stamps.resize(static_cast<size_t>(parameters));
            if (changeLog) {
                out.carry.reset(static_cast<size_t>(parameters), false);
                filled.assign(static_cast<size_t>(parameters), 0);
            }
            qint64 row = 0;
            qint64 missing = 0;
            // A permanent log's cells left out by short rows are the zeros the
            // columns were sized with; a change log's repeat what the column holds,
            // and are written in runs: a column when it takes its next cell, every
            // column when the rows since leave out `fillCells` cells, and at the end.
            auto fillColumn = [&](size_t c, qint64 upTo) {
                const qint64 from = filled[c];
                if (upTo > from) {
                    double *first = columns[c] + chunk.firstRow;
                    std::fill(first + from, first + upTo, out.carry.takeRun(c, upTo - from, missingMarked));
                    filled[c] = upTo;
                }
            };
            auto fillColumns = [&](qint64 upTo) {
                for (size_t c = 0; c < filled.size(); ++c)
                    fillColumn(c, upTo);
            };

            auto parseLine = [&](const char *s, const char *e) -> bool {
                unreported += e - s + 1;
                if (e > s && e[-1] == '\r')
                    --e;
                if (e == s)
                    return true;
                if (row == chunk.rows) {
                    stale = true;
                    return false;
                }
                const qint64 global = chunk.firstRow + row;
                if (global < 2 && !options.generatedAxis)
                    times[global] = rowTime(s, e, layout);
                // A very long row lets the reporting thread poll the cancel inside it.
                const int held = cells.parseRow(
                    s, e, layout, list, global == 0, changeLog ? &out.carry : nullptr, &out.stamps,
                    [&](size_t c) {
                        if (changeLog) {
                            fillColumn(c, row);
                            filled[c] = row + 1;
                        }
                    },
                    [&columns, global](size_t c, double value) { columns[c][global] = value; },
                    [&] {
                        if (reports)
                            report();
                        return !stop.load();
                    });
                if (held < 0)
                    return false;
                ++row;
                if (changeLog) {
                    missing += parameters - held;
                    if (missing >= fillCells) {
                        fillColumns(row);
                        missing = 0;
                    }
                }
                return true;
            };

            // Lines of [begin, end); the last one may lack its line end only at the
            // end of the stretch. Returns the start of an unfinished line.
            auto parseLines = [&](const char *begin, const char *end, bool final, bool &ok) -> const char * {
                const char *p = begin;
                while (p < end) {
                    if (stop.load(std::memory_order_relaxed)) {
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
            };

            bool ok = true;
            if (const char *bytes = source.memory(chunk)) {
                parseLines(bytes, bytes + chunk.bytes, true, ok);
            } else {
                const size_t capacity = static_cast<size_t>(qMin<qint64>(qMin(blockSize, 1 << 20), chunk.bytes));
                if (buffer.size() < capacity)
                    buffer.resize(capacity);
                qint64 position = chunk.position;
                qint64 left = chunk.bytes;
                size_t have = 0;
                while (ok && (left > 0 || have > 0)) {
                    if (have == buffer.size())
                        buffer.resize(buffer.size() * 2);
                    const qint64 wanted = qMin(left, static_cast<qint64>(buffer.size() - have));
                    if (wanted > 0 && !source.read(position, buffer.data() + have, wanted)) {
                        stale = true;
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
            }
            if (ok && row != chunk.rows)
                stale = true;
            if (ok && row == chunk.rows && changeLog)
                fillColumns(row);
            return ok && row == chunk.rows;
        };

        try {
            for (size_t index = nextChunk++; index < chunks.size() && !stop; index = nextChunk++) {
                if (!parseChunk(index))
                    stop = true;
                else
                    report();
            }
        } catch (...) {
            // Out of memory for a decoded cell or a stamp list.
            outOfMemory = true;
            stop = true;
        }
        bytesDone += unreported;
    };

    // Nothing a worker meets may leave it (its own cell reader may find no memory
    // either): the read then ends as out of memory once every worker has ended.
    auto guarded = [&](bool reports) {
        try {
            work(reports);
        } catch (...) {
            outOfMemory = true;
            stop = true;
        }
    };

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
            helpers.push_back(ThreadStart::start([&] {
                guarded(false);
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
    guarded(true);
    // The others finish their stretches; progress and Cancel go on meanwhile.
    for (;;) {
        if (!stop && progress && !progress->step(static_cast<double>(bytesDone.load()), size)) {
            cancelled = true;
            stop = true;
        }
        std::unique_lock<std::mutex> guard(doneLock);
        if (doneSignal.wait_for(guard, std::chrono::milliseconds(20), [&] { return running == 0; }))
            break;
    }
    for (std::thread &h : helpers)
        h.join();

    if (outOfMemory)
        throw std::bad_alloc();
    if (cancelled)
        return Status::Cancelled;
    if (stale) {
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

    // The time keys from the first two rows, as the single pass sets them.
    const qint64 rows = chunks.empty() ? 0 : chunks.back().firstRow + chunks.back().rows;
    for (qint64 r = 0; r < qMin<qint64>(rows, 2); ++r)
        setTimeKey(list, r, options.generatedAxis ? pointCounter++ : times[r], layout);
    // First two times alike: the step comes from the first segment's span, which
    // one more pass over the time cells finds (such captures are few).
    if (!options.generatedAxis && rows > 2 && times[0] == times[1]) {
        TextLogRow::TimeSegment segment;
        bool stopped = false;
        const bool read = TextLogRow::forEachLine(
            device, chunks.front().position, static_cast<size_t>(qMin(blockSize, 1 << 20)),
            [&](const char *s, const char *e) { return s == e || segment.add(rowTime(s, e, layout)); },
            [progress, &stopped] { return !(stopped = progress && progress->cancelled()); });
        if (!read) {
            if (stopped)
                return Status::Cancelled;
            deviceError = device.errorString();
            return Status::ReadFailed;
        }
        for (LogParam *param : list)
            param->keyStep = segment.step() * layout.keyFactor;
    }

    // A change log's marked cells at the start of a stretch repeat the value that
    // the stretches before it left (0 before any value).
    if (changeLog) {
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
    return Status::Read;
}
