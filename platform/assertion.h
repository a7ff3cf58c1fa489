// The runtime's one assertion: TESSEL_ASSERT(condition) states an invariant
// the code relies on (a lock held, an owner, a range). It is checked in the
// builds that run the tests (the CMake option TESSEL_ASSERTIONS, on unless
// the build type is Release or MinSizeRel) and costs nothing elsewhere: the
// condition is then not evaluated. A failed check names the condition and
// where it stands, and aborts, so a test or fuzz run stops at the fault.
// The build that leaves the checks out defines TESSEL_NO_ASSERTIONS.
#pragma once

#if !defined(TESSEL_NO_ASSERTIONS)
#define TESSEL_ASSERT(condition)                                                                            \
    ((condition) ? static_cast<void>(0) : ::tessel::platform::assertionFailed(#condition, __FILE__, __LINE__))
#else
// sizeof keeps the condition's names used without evaluating it.
#define TESSEL_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

namespace tessel::platform {

// Writes "file:line: assertion failed: condition" to standard error and aborts.
[[noreturn]] void assertionFailed(const char *condition, const char *file, int line);

} // namespace tessel::platform
