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
        all->~Slab();
        std::free(all);
        all = next;
    }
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
    void *memory = std::aligned_alloc(slabBytes, slabBytes);
    if (!memory)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, slabBytes, MADV_HUGEPAGE);
#endif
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
    slab->~Slab();
    std::free(slab);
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
