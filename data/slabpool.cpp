#include "data/slabpool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

struct SlabPool::Slab
{
    Slab *prevOpen = nullptr;
    Slab *nextOpen = nullptr;
    Slab *prevAll = nullptr;
    Slab *nextAll = nullptr;
    // Given-back slots, each holding the next one.
    void *freed = nullptr;
    // Slots handed out in order from the start, freed or not.
    size_t used = 0;
    size_t live = 0;
};

namespace {

constexpr size_t slotAlignment = alignof(std::max_align_t);

constexpr size_t roundUp(size_t bytes, size_t to)
{
    return (bytes + to - 1) / to * to;
}

// Takes `item` out of the doubly linked list of `head` that runs through the links
// `prev` and `next`.
template <typename Item>
void unlinkItem(Item *&head, Item *item, Item *Item::*prev, Item *Item::*next)
{
    if (item->*prev)
        (item->*prev)->*next = item->*next;
    else
        head = item->*next;
    if (item->*next)
        (item->*next)->*prev = item->*prev;
    item->*prev = item->*next = nullptr;
}

} // namespace

SlabPool::SlabPool(size_t slotBytes)
    : slot(roundUp(slotBytes < sizeof(void *) ? sizeof(void *) : slotBytes, slotAlignment)),
      firstSlot(roundUp(sizeof(Slab), slotAlignment))
{
    perSlab = slot <= slabBytes - firstSlot ? (slabBytes - firstSlot) / slot : 0;
}

SlabPool::~SlabPool()
{
    while (all) {
        Slab *next = all->nextAll;
        freeSlab(all);
        all = next;
    }
}

// A slab is mapped from the system, not taken from the heap: the allocator counts a
// large block given back to it as a reason to keep later large blocks in its heap,
// where they fragment and stay resident over many reopens of a wide log.
void *SlabPool::mapSlab()
{
#if defined(__linux__)
    // Mapped at twice the size, then trimmed to the aligned slab inside it.
    const size_t mapped = 2 * slabBytes;
    void *memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t slab = (begin + slabBytes - 1) & ~(std::uintptr_t(slabBytes) - 1);
    if (slab > begin)
        munmap(memory, slab - begin);
    if (slab + slabBytes < begin + mapped)
        munmap(reinterpret_cast<void *>(slab + slabBytes), begin + mapped - slab - slabBytes);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void *>(slab), slabBytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(slab);
#else
    return std::aligned_alloc(slabBytes, slabBytes);
#endif
}

void SlabPool::freeSlab(Slab *slab)
{
    slab->~Slab();
#if defined(__linux__)
    munmap(slab, slabBytes);
#else
    std::free(slab);
#endif
}

SlabPool::Slab *SlabPool::newSlab()
{
    if (spare) {
        Slab *slab = spare;
        spare = nullptr;
        return slab;
    }
    if (perSlab == 0)
        throw std::bad_alloc();
    // Aligned to its size, so that a slot finds its slab by masking its address.
    void *memory = mapSlab();
    if (!memory)
        throw std::bad_alloc();
    Slab *slab = new (memory) Slab;
    slab->nextAll = all;
    if (all)
        all->prevAll = slab;
    all = slab;
    ++slabs;
    return slab;
}

void SlabPool::openSlab(Slab *slab)
{
    slab->prevOpen = nullptr;
    slab->nextOpen = open;
    if (open)
        open->prevOpen = slab;
    open = slab;
}

bool SlabPool::isOpen(const Slab *slab) const
{
    return slab->prevOpen || open == slab;
}

void SlabPool::closeSlab(Slab *slab)
{
    unlinkItem(open, slab, &Slab::prevOpen, &Slab::nextOpen);
}

void *SlabPool::take()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!open)
        openSlab(newSlab());
    Slab *slab = open;
    void *result;
    if (slab->freed) {
        result = slab->freed;
        slab->freed = *static_cast<void **>(result);
    } else {
        result = reinterpret_cast<char *>(slab) + firstSlot + slab->used * slot;
        ++slab->used;
    }
    ++slab->live;
    ++taken;
    if (!slab->freed && slab->used == perSlab)
        closeSlab(slab);
    return result;
}

void SlabPool::give(void *given)
{
    if (!given)
        return;
    std::lock_guard<std::mutex> guard(mutex);
    Slab *slab = reinterpret_cast<Slab *>(reinterpret_cast<std::uintptr_t>(given) & ~(std::uintptr_t(slabBytes) - 1));
    *static_cast<void **>(given) = slab->freed;
    slab->freed = given;
    --slab->live;
    --taken;
    if (slab->live > 0) {
        if (!isOpen(slab))
            openSlab(slab);
        return;
    }
    // Empty: kept back when no other is, otherwise returned to the system.
    if (isOpen(slab))
        closeSlab(slab);
    slab->freed = nullptr;
    slab->used = 0;
    if (!spare) {
        spare = slab;
        return;
    }
    unlinkItem(all, slab, &Slab::prevAll, &Slab::nextAll);
    --slabs;
    freeSlab(slab);
}

size_t SlabPool::slabCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return slabs;
}

size_t SlabPool::takenCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return taken;
}
