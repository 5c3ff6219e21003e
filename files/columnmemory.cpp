#include "files/columnmemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#endif

namespace ColumnMemory {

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
    (void)column;
#endif
}

void sizeColumns(const std::vector<std::vector<double> *> &columns, size_t rows, size_t threads)
{
    threads = std::min(threads, columns.size());
    if (threads < 2) {
        for (std::vector<double> *c : columns)
            c->resize(rows);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t j = next++; j < columns.size(); j = next++)
            columns[j]->resize(rows);
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones running and this one share the rest.
    }
    work();
    for (std::thread &h : helpers)
        h.join();
}

size_t usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<size_t>(count);
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

} // namespace ColumnMemory
