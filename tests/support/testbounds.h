#ifndef VORANTIX_TESTBOUNDS_H
#define VORANTIX_TESTBOUNDS_H

#include <QtGlobal>

// The wall-clock bound of the tests whose behaviour is time itself (a Cancel
// answers, a time-out fires, the focus arrives): far above what they take on an idle
// machine, so that one kept busy by builds fails none of them without a fault, and
// wider under the sanitizers. Where the fault such a test guards against is work,
// it also bounds what load does not change (bytes, memory, rows, processor time).
// The tests that measure time run apart from the heavy ones (tests/CMakeLists.txt).
namespace TestBounds {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int answerMs = 60000;
#else
constexpr int answerMs = 20000;
#endif

} // namespace TestBounds

#endif
