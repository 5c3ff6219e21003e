#ifndef VORANTIX_COLUMNMEMORY_H
#define VORANTIX_COLUMNMEMORY_H

#include <cstddef>
#include <functional>
#include <vector>

// Helpers for the sample columns of large logs, shared by the readers.
namespace ColumnMemory {

// Asks the system for large pages on the reserved storage of a column. The first
// touch of each fresh 4 KiB page costs more than parsing what goes into it; with
// 2 MiB pages that cost nearly vanishes.
void preferLargePages(std::vector<double> &column);

// Sizes reserved columns to `rows` zeros, the columns shared out among up to
// `threads` threads: the system clears fresh pages on first touch, which several
// threads do faster than one. Falls back to fewer threads when no more can be had.
void sizeColumns(const std::vector<std::vector<double> *> &columns, size_t rows, size_t threads);

// Runs work(begin, end) over [0, count) in blocks of `block` items, the blocks
// shared out among up to `threads` threads, this one included (fewer when no more
// can be had). The first exception a block throws stops the blocks not yet begun
// and is thrown again here, once every thread has ended.
void forBlocks(size_t count, size_t block, size_t threads, const std::function<void(size_t, size_t)> &work);

// The cores this process may run on (its affinity mask), at least 1.
size_t usableCores();

} // namespace ColumnMemory

#endif
