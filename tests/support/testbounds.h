#ifndef VORANTIX_TESTBOUNDS_H
#define VORANTIX_TESTBOUNDS_H

#include <QtGlobal>

// Bounds shared by the tests, wider under the sanitizers. The tests that measure
// time run apart from the heavy ones (tests/CMakeLists.txt).
namespace TestBounds {

// The wall-clock bound where time itself is the behaviour (a Cancel answers, a
// time-out fires, a window or the focus arrives) or a wait only ends a hang: far
// above what such a test takes on an idle machine, so that one kept busy by builds
// fails none of them without a fault. Where the fault a test guards against is
// work, it also bounds what load does not change (bytes, memory, rows, processor
// time).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int answerMs = 60000;
#else
constexpr int answerMs = 20000;
#endif

// The processor time (ProcessMeter::cpuMs) of work that takes a few milliseconds,
// such as a refusal at once, against the seconds or minutes of the fault it guards
// against.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 briefCpuMs = 5000;
#else
constexpr qint64 briefCpuMs = 1000;
#endif

} // namespace TestBounds

#endif
