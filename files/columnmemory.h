#ifndef VORANTIX_COLUMNMEMORY_H
#define VORANTIX_COLUMNMEMORY_H

#include <cstddef>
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

// The cores this process may run on (its affinity mask), at least 1.
size_t usableCores();

} // namespace ColumnMemory

#endif
