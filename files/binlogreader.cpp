#include "files/binlogreader.h"

#include "files/columnmemory.h"
#include "files/samplebudget.h"
#include "files/threadstart.h"

#include <QIODevice>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr qint64 blockSize = 8 << 20; // even, so blocks never split a word

template <bool tms, bool isSigned>
inline double wordAt(const unsigned char *bytes)
{
    const unsigned word = tms ? (unsigned(bytes[0]) << 8) | bytes[1] : (unsigned(bytes[1]) << 8) | bytes[0];
    return isSigned ? double(std::int16_t(std::uint16_t(word))) : double(word);
}

// Decodes consecutive words into the columns, carrying the column index and the
// write positions. Whole rows go tile by tile and column by column, so that each
// column is written in long runs rather than one value in every N.
template <bool tms, bool isSigned>
void decode(const unsigned char *bytes, qint64 words, double **out, int columnCount, int &column)
{
    for (; words > 0 && column != 0; --words, bytes += 2) {
        *out[column]++ = wordAt<tms, isSigned>(bytes);
        if (++column == columnCount)
            column = 0;
    }
    const qint64 rows = words / columnCount;
    const qint64 stride = 2 * qint64(columnCount);
    constexpr qint64 tile = 256;
    for (qint64 first = 0; first < rows; first += tile) {
        const qint64 length = qMin(tile, rows - first);
        for (int j = 0; j < columnCount; ++j) {
            const unsigned char *from = bytes + first * stride + 2 * j;
            double *to = out[j] + first;
            for (qint64 r = 0; r < length; ++r, from += stride)
                to[r] = wordAt<tms, isSigned>(from);
        }
    }
    for (int j = 0; j < columnCount; ++j)
        out[j] += rows;
    bytes += rows * stride;
    words -= rows * columnCount;
    for (; words > 0; --words, bytes += 2) {
        *out[column]++ = wordAt<tms, isSigned>(bytes);
        if (++column == columnCount)
            column = 0;
    }
}

using Decoder = void (*)(const unsigned char *, qint64, double **, int, int &);

Decoder decoderFor(bool tms, bool isSigned)
{
    if (tms)
        return isSigned ? &decode<true, true> : &decode<true, false>;
    return isSigned ? &decode<false, true> : &decode<false, false>;
}

// One thread's stretch of a block: `count` words from word `first` of the stream, and
// the write position of each column at its start.
struct Stretch
{
    const unsigned char *bytes = nullptr;
    qint64 count = 0;
    int column = 0;
    std::vector<double *> out;
};

// Prepares the stretch of `count` words from word `first`; this allocates, so it is
// done before any thread starts.
Stretch stretchAt(const unsigned char *bytes, qint64 first, qint64 count, const std::vector<double *> &columns)
{
    Stretch stretch;
    const int n = static_cast<int>(columns.size());
    const qint64 row = first / n;
    stretch.bytes = bytes;
    stretch.count = count;
    stretch.column = static_cast<int>(first % n);
    stretch.out.resize(columns.size());
    for (int j = 0; j < n; ++j)
        stretch.out[static_cast<size_t>(j)] = columns[static_cast<size_t>(j)] + row + (j < stretch.column ? 1 : 0);
    return stretch;
}

void decodeStretch(Decoder decoder, Stretch &stretch)
{
    decoder(stretch.bytes, stretch.count, stretch.out.data(), static_cast<int>(stretch.out.size()), stretch.column);
}

// Writing the samples is bound by the memory bandwidth of one core, so a block is
// shared out among several threads, each taking a stretch of words of its own. The
// stretches and the thread list are made first: once a helper runs, nothing here
// allocates. A helper that cannot be started leaves its stretch to this thread.
void decodeBlock(Decoder decoder, const unsigned char *bytes, qint64 first, qint64 count,
                 const std::vector<double *> &columns, size_t threads)
{
    if (count <= 0)
        return;
    const qint64 share = threads < 2 ? count : (count + static_cast<qint64>(threads) - 1) / static_cast<qint64>(threads);
    std::vector<Stretch> stretches;
    for (qint64 from = 0; from < count; from += share)
        stretches.push_back(stretchAt(bytes + 2 * from, first + from, qMin(share, count - from), columns));
    std::vector<std::thread> helpers;
    helpers.reserve(stretches.size());
    std::vector<Stretch *> leftOver;
    leftOver.reserve(stretches.size());
    leftOver.push_back(&stretches.front());
    for (size_t k = 1; k < stretches.size(); ++k) {
        Stretch *stretch = &stretches[k];
        try {
            helpers.push_back(ThreadStart::start([decoder, stretch] { decodeStretch(decoder, *stretch); }));
        } catch (const std::system_error &) {
            leftOver.push_back(stretch);
        } catch (const std::bad_alloc &) {
            leftOver.push_back(stretch);
        }
    }
    for (Stretch *stretch : leftOver)
        decodeStretch(decoder, *stretch);
    for (std::thread &h : helpers)
        h.join();
}

size_t threadsFor(qint64 samples)
{
    if (samples < (qint64(4) << 20))
        return 1;
    return std::min<size_t>(ColumnMemory::usableCores(), 8);
}

} // namespace

BinLogReader::Result BinLogReader::read(QIODevice &device, const Options &options)
{
    Result result;
    const int n = options.countParams;
    // Skipping to the end or past it leaves nothing to read (some devices refuse
    // such a seek; a file allows it).
    if (n >= 1 && !device.isSequential() && options.bytesOffset >= device.size()) {
        result.error = QStringLiteral("Нет данных для чтения");
        return result;
    }
    if (n < 1 || options.bytesOffset < 0 || !device.seek(options.bytesOffset)) {
        result.error = QStringLiteral("Не удалось выполнить отступ");
        return result;
    }
    const qint64 available = device.size() - options.bytesOffset;
    const qint64 words = available > 0 ? available / 2 : 0;
    // A single byte holds no word: nothing to show, as with nothing at all.
    if (words == 0) {
        result.error = QStringLiteral("Нет данных для чтения");
        return result;
    }
    const qint64 rows = (words + n - 1) / n;
    if (rows > INT_MAX) {
        result.error = QStringLiteral("Файл слишком велик для чтения");
        return result;
    }

    // Linux grants what it does not have and kills the program later, when the
    // columns are written or drawn: a plan that cannot fit is refused first.
    const SampleBudget budget(n, rows, options.drawn ? SampleBudget::Use::Drawn : SampleBudget::Use::Read,
                              options.loadedLogBytes);
    if (!budget.fits()) {
        result.error = budget.refusal();
        return result;
    }

    const QString outOfMemory = QStringLiteral("Недостаточно памяти для чтения файла");
    const size_t threads = threadsFor(rows * n);
    std::vector<double *> out(static_cast<size_t>(n));
    std::vector<char> block;
    try {
        result.columns.resize(static_cast<size_t>(n));
        std::vector<std::vector<double> *> sized;
        for (std::vector<double> &c : result.columns) {
            c.reserve(static_cast<size_t>(rows));
            ColumnMemory::preferLargePages(c);
            sized.push_back(&c);
        }
        ColumnMemory::sizeColumns(sized, static_cast<size_t>(rows), threads);
        for (int j = 0; j < n; ++j)
            out[static_cast<size_t>(j)] = result.columns[static_cast<size_t>(j)].data();
        block.resize(static_cast<size_t>(qMin(blockSize, words * 2)));
    } catch (const std::bad_alloc &) {
        result.columns.clear();
        result.error = outOfMemory;
        return result;
    }

    const Decoder decoder = decoderFor(options.tms, options.isSigned);
    qint64 left = words * 2; // the odd last byte is never read
    qint64 first = 0;
    while (left > 0) {
        const qint64 wanted = qMin(left, static_cast<qint64>(block.size()));
        qint64 got = 0;
        qint64 r = 0;
        while (got < wanted && (r = device.read(block.data() + got, wanted - got)) > 0)
            got += r;
        if (got < wanted) {
            // A read error, or the file shrank under us: what was read is not the log.
            result.columns.clear();
            result.error = r < 0 ? device.errorString() : QStringLiteral("Нет данных для чтения");
            return result;
        }
        try {
            decodeBlock(decoder, reinterpret_cast<const unsigned char *>(block.data()), first, got / 2, out, threads);
        } catch (const std::bad_alloc &) {
            result.columns.clear();
            result.error = outOfMemory;
            return result;
        }
        first += got / 2;
        left -= got;
    }
    // The fill of an incomplete last row is already there: resize gave zeros.
    return result;
}
