#ifndef VORANTIX_SLABPOOL_H
#define VORANTIX_SLABPOOL_H

#include <cstddef>
#include <mutex>

// Slots of one size, carved from 2 MiB slabs mapped from the system, which are asked
// for large pages.
// A wide log makes millions of small records; from the heap each would take its
// part of fresh 4 KiB pages, and the first touch of a page costs more here than
// filling the record. A slab goes back to the system when its last slot is given
// back; one empty slab is kept for the next take. Safe to use from several threads.
class SlabPool
{
public:
    static constexpr size_t slabBytes = size_t(2) << 20;

    explicit SlabPool(size_t slotBytes);
    // Frees every slab: whatever slot is still taken is gone with it.
    ~SlabPool();
    SlabPool(const SlabPool &) = delete;
    SlabPool &operator=(const SlabPool &) = delete;

    // A free slot of slotBytes() bytes, aligned for any type; std::bad_alloc when no
    // slab can be had.
    void *take();
    // Gives back a slot that take() returned.
    void give(void *slot);

    size_t slotBytes() const { return slot; }
    size_t slotsPerSlab() const { return perSlab; }
    // The slabs held (the kept empty one included) and the slots taken.
    size_t slabCount() const;
    size_t takenCount() const;

private:
    struct Slab;
    // Aligned to slabBytes, so that a slot finds its slab by masking its address;
    // nullptr when the system has none.
    static void *mapSlab();
    static void freeSlab(Slab *slab);
    Slab *newSlab();
    void openSlab(Slab *slab);
    // In the list of slabs with a free slot.
    bool isOpen(const Slab *slab) const;
    void closeSlab(Slab *slab);

    mutable std::mutex mutex;
    size_t slot;
    size_t perSlab;
    size_t firstSlot;
    // Slabs with a free slot (most recently opened first), every slab, the kept one.
    Slab *open = nullptr;
    Slab *all = nullptr;
    Slab *spare = nullptr;
    size_t slabs = 0;
    size_t taken = 0;
};

#endif
