#include "files/binlogreader.h"

#include <QIODevice>

#include <climits>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr qint64 blockSize = 4 << 20; // even, so blocks never split a word

// The samples of a large file fill hundreds of MB of fresh memory, and the first
// touch of each 4 KiB page costs more than decoding it; large pages cut that down.
void preferLargePages(std::vector<double> &column)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large = 2 << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(column.data());
    const std::uintptr_t end = begin + column.capacity() * sizeof(double);
    const std::uintptr_t first = (begin + large - 1) & ~(large - 1);
    const std::uintptr_t last = end & ~(large - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(column);
#endif
}

// Decodes whole words of one block into the columns, carrying the column index
// and the write positions from block to block.
template <bool tms, bool isSigned>
void decode(const unsigned char *bytes, qint64 words, double **out, int columnCount, int &column)
{
    for (qint64 k = 0; k < words; ++k, bytes += 2) {
        const unsigned word = tms ? (unsigned(bytes[0]) << 8) | bytes[1] : (unsigned(bytes[1]) << 8) | bytes[0];
        *out[column]++ = isSigned ? double(std::int16_t(std::uint16_t(word))) : double(word);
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

    std::vector<double *> out(static_cast<size_t>(n));
    std::vector<char> block;
    try {
        result.columns.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            std::vector<double> &c = result.columns[static_cast<size_t>(j)];
            c.reserve(static_cast<size_t>(rows));
            preferLargePages(c);
            c.resize(static_cast<size_t>(rows));
            out[static_cast<size_t>(j)] = c.data();
        }
        block.resize(static_cast<size_t>(qMin(blockSize, words * 2)));
    } catch (const std::bad_alloc &) {
        result.columns.clear();
        result.error = QStringLiteral("Недостаточно памяти для чтения файла");
        return result;
    }

    const Decoder decoder = decoderFor(options.tms, options.isSigned);
    qint64 left = words * 2; // the odd last byte is never read
    int column = 0;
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
        decoder(reinterpret_cast<const unsigned char *>(block.data()), got / 2, out.data(), n, column);
        left -= got;
    }
    // The fill of an incomplete last row is already there: resize gave zeros.
    return result;
}
