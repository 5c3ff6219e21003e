/*
 * Prepares large sample columns: reserved storage can be advised onto 2 MiB pages, and columns are
 * resized to zeros across threads. forBlocks is the shared engine behind that: numbered blocks are
 * handed to helpers started through ThreadStart and to the calling thread. usableCores counts the
 * cores of the affinity mask.
 */
#include "files/columnmemory.h"

#include "files/threadstart.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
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
    // Only whole 2 MiB pages inside the storage are advised: begin rounds up and end down, so
    // storage from 3 MiB to 8.5 MiB gives 4 MiB to 8 MiB, and a column holding no aligned large
    // page gets no advice.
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
    // With blocks of one column, each column is resized whole by one thread, which first touches
    // all of its pages.
    forBlocks(columns.size(), 1, threads, [&columns, rows](size_t begin, size_t end) {
        for (size_t j = begin; j < end; ++j)
            columns[j]->resize(rows);
    });
}

void forBlocks(size_t count, size_t block, size_t threads, const std::function<void(size_t, size_t)> &work)
{
    block = std::max<size_t>(block, 1);
    // Blocks round up: count 10 with block 4 gives 3 blocks (0–4, 4–8, 8–10); threads are then
    // capped at that number.
    const size_t blocks = count / block + (count % block ? 1 : 0);
    threads = std::min(threads, blocks);
    if (threads < 2) {
        if (count > 0)
            work(0, count);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto run = [&] {
        // Each thread takes the next block number from the shared counter until none are left or
        // any block has failed; failed is checked only between blocks, so blocks already begun run
        // to their end.
        for (size_t b = next++; b < blocks && !failed; b = next++) {
            try {
                work(b * block, std::min(count, (b + 1) * block));
            } catch (...) {
                std::lock_guard<std::mutex> guard(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    // Reserved first: no growth can throw while helpers run.
    helpers.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t)
            helpers.push_back(ThreadStart::start(run));
    } catch (const std::system_error &) {
        // No more threads to be had: the ones running and this one share the rest.
    } catch (const std::bad_alloc &) {
        // No memory for another thread: the same.
    }
    // This thread works as well, so all blocks still get done when no helper could be started.
    run();
    for (std::thread &h : helpers)
        h.join();
    if (failure)
        std::rethrow_exception(failure);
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
