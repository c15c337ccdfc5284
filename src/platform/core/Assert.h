#pragma once
// VZ_ASSERT(cond, "sentence"): a check for programmer errors (a broken call contract, never bad
// input from a file, a peer or the user). When it fails it writes the sentence, the condition and
// where it is to stderr and aborts. Active in debug builds and in the sanitizer builds (which
// define VZ_ASSERTS); compiled out of release builds, where the code after it still handles the
// case the safe way. The condition must have no side effects.

namespace vz::platform {

#if defined(VZ_ASSERTS) || !defined(NDEBUG)
inline constexpr bool kAssertsActive = true;
#else
inline constexpr bool kAssertsActive = false;
#endif

[[noreturn]] void assertFailed(const char* condition, const char* sentence, const char* file, int line);

}  // namespace vz::platform

#if defined(VZ_ASSERTS) || !defined(NDEBUG)
#define VZ_ASSERT(cond, sentence) \
    ((cond) ? static_cast<void>(0) : ::vz::platform::assertFailed(#cond, sentence, __FILE__, __LINE__))
#else
#define VZ_ASSERT(cond, sentence) static_cast<void>(sizeof(!(cond)))
#endif
