#ifndef VORANTIX_THREADSTART_H
#define VORANTIX_THREADSTART_H

#include <thread>
#include <utility>

// Every worker thread of the readers is started here. Starting a thread can fail with
// std::system_error (no more threads) or std::bad_alloc (no memory for its stack or
// its state); the callers run the work on fewer threads then. A process-wide hook,
// inert unless a test arms it, makes a chosen start fail in either way, so that those
// paths can be run without exhausting the machine.
namespace ThreadStart {

enum class Failure { SystemError, OutOfMemory };

// Throws as the start of a thread would, when the hook asks for this start to fail.
void checkHook();

// A thread running `work`, or the exception of a failed start.
template <typename Work>
std::thread start(Work &&work)
{
    checkHook();
    return std::thread(std::forward<Work>(work));
}

// Makes the nth start from now (1: the next one) throw `failure`; with `onward`, that
// start and every one after it until disarm().
void failStart(int nth, Failure failure, bool onward = false);
void disarm();
// The starts the hook has failed since it was last armed.
int failures();

} // namespace ThreadStart

#endif
