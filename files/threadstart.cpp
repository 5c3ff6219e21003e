#include "files/threadstart.h"

#include <atomic>
#include <new>
#include <system_error>

namespace ThreadStart {

namespace {

// Starts left before the failing one (0: the hook is disarmed), the kind, and whether
// every start after it fails too.
std::atomic<int> startsLeft{0};
std::atomic<bool> failOnward{false};
std::atomic<Failure> failureKind{Failure::SystemError};
std::atomic<int> failed{0};

[[noreturn]] void fail()
{
    ++failed;
    if (failureKind.load() == Failure::OutOfMemory)
        throw std::bad_alloc();
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

} // namespace

void checkHook()
{
    int left = startsLeft.load(std::memory_order_relaxed);
    while (left > 0) {
        // The failing start keeps the count at 1 when every later start fails too.
        const int next = left == 1 && failOnward.load() ? 1 : left - 1;
        if (startsLeft.compare_exchange_weak(left, next)) {
            if (left == 1)
                fail();
            return;
        }
    }
}

void failStart(int nth, Failure failure, bool onward)
{
    failureKind = failure;
    failOnward = onward;
    failed = 0;
    startsLeft = nth > 0 ? nth : 0;
}

void disarm()
{
    startsLeft = 0;
    failOnward = false;
}

int failures()
{
    return failed.load();
}

} // namespace ThreadStart
