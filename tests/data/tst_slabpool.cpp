/*
 * Checks SlabPool, which hands out fixed-size slots carved from slabs. The tests cover slot sizing
 * and alignment, that slots taken never overlap, and that a slot given back is reused first. They
 * also check that a slot larger than a slab makes take throw without allocating, and that several
 * threads can take and give on one pool at once. Each test ends with all slots given back and
 * expects one slab kept.
 */
#include "data/slabpool.h"

#include "testcoreapp.h"

#include <QtTest>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <thread>
#include <vector>

class TestSlabPool : public QObject
{
    Q_OBJECT
private slots:
    void slotsAreDistinctAlignedAndComeBack();
    void slotTooLargeForASlabIsRefused();
    void threadsShareOnePool();
};

void TestSlabPool::slotsAreDistinctAlignedAndComeBack()
{
    SlabPool pool(150);
    // The test expects 150 requested bytes to be rounded up to a 160-byte slot.
    QCOMPARE(pool.slotBytes(), size_t(160));
    const size_t perSlab = pool.slotsPerSlab();
    QVERIFY(perSlab > 10000);

    // Three slabs' worth: each slot holds its own number, none overlaps another.
    std::vector<void *> taken;
    // Taking three times the slots of one slab forces exactly three slabs, which the slab count
    // below checks.
    for (size_t i = 0; i < 3 * perSlab; ++i) {
        void *slot = pool.take();
        QCOMPARE(reinterpret_cast<std::uintptr_t>(slot) % alignof(std::max_align_t), std::uintptr_t(0));
        // The mark i % 251 stays within a byte and differs between neighbouring slots, so an
        // overlap would show as a wrong first or last byte.
        std::memset(slot, static_cast<int>(i % 251), 150);
        taken.push_back(slot);
    }
    QCOMPARE(pool.slabCount(), size_t(3));
    QCOMPARE(pool.takenCount(), 3 * perSlab);
    for (size_t i = 0; i < taken.size(); ++i) {
        const auto *bytes = static_cast<const unsigned char *>(taken[i]);
        QVERIFY(bytes[0] == i % 251 && bytes[149] == i % 251);
    }

    // A slot given back is the next one taken, before any fresh one.
    void *middle = taken[perSlab + 5];
    pool.give(middle);
    QCOMPARE(pool.take(), middle);

    // Every slot given back: the slabs go back to the system but one, which the
    // next take uses again.
    for (void *slot : taken)
        pool.give(slot);
    QCOMPARE(pool.takenCount(), size_t(0));
    QCOMPARE(pool.slabCount(), size_t(1));
    void *again = pool.take();
    QCOMPARE(pool.slabCount(), size_t(1));
    pool.give(again);
}

void TestSlabPool::slotTooLargeForASlabIsRefused()
{
    // A slot the size of a whole slab leaves no room for one in a slab: zero slots per slab, take
    // throws std::bad_alloc and no slab is kept.
    SlabPool pool(SlabPool::slabBytes);
    QCOMPARE(pool.slotsPerSlab(), size_t(0));
    QVERIFY_EXCEPTION_THROWN(pool.take(), std::bad_alloc);
    QCOMPARE(pool.slabCount(), size_t(0));
}

void TestSlabPool::threadsShareOnePool()
{
    SlabPool pool(48);
    constexpr int threads = 6;
    std::vector<std::thread> workers;
    std::vector<int> damaged(threads, 0);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&pool, &damaged, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            std::vector<unsigned char *> held;
            for (int step = 0; step < 40000; ++step) {
                // About two steps in three take a slot, and a give happens only while the thread
                // holds some. Each generator is seeded with its thread's number, so each thread's
                // sequence of steps repeats from run to run.
                if (held.empty() || random() % 3 != 0) {
                    auto *slot = static_cast<unsigned char *>(pool.take());
                    std::memset(slot, t + 1, 48);
                    held.push_back(slot);
                } else {
                    const size_t k = random() % held.size();
                    if (held[k][0] != t + 1 || held[k][47] != t + 1)
                        ++damaged[static_cast<size_t>(t)];
                    pool.give(held[k]);
                    // Swap-and-pop removal drops the slot without shifting the rest.
                    held[k] = held.back();
                    held.pop_back();
                }
            }
            for (unsigned char *slot : held) {
                if (slot[0] != t + 1 || slot[47] != t + 1)
                    ++damaged[static_cast<size_t>(t)];
                pool.give(slot);
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    QCOMPARE(damaged, std::vector<int>(threads, 0));
    QCOMPARE(pool.takenCount(), size_t(0));
    // Every thread gave back all it held, so nothing is taken and the pool is down to one slab.
    QCOMPARE(pool.slabCount(), size_t(1));
}

VORANTIX_CORE_TEST_MAIN(TestSlabPool)

#include "tst_slabpool.moc"
