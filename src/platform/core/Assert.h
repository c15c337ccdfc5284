#pragma once
// VZ_ASSERT(cond, "sentence"): a check for programmer errors (a broken call contract, never bad
// input from a file, a peer or the user). When it fails it writes the sentence, the condition and
// where it is to stderr and aborts. Active in debug builds and in every build with the tests
// (which define VZ_ASSERTS); compiled out of release builds, where the code after it still
// handles the case the safe way. The condition must have no side effects.
//
// VZ_CHECK_OR_RETURN(cond, "sentence", value...): for a programmer error that must not end a
// user's session (a call out of order from a screen, a tile the grid does not know): when `cond`
// does not hold, logs an error naming the file, the line, the sentence and the condition, and
// returns `value` (nothing for a void function). Active in every build.

namespace vz::platform {

#if defined(VZ_ASSERTS) || !defined(NDEBUG)
inline constexpr bool kAssertsActive = true;
#else
inline constexpr bool kAssertsActive = false;
#endif

[[noreturn]] void assertFailed(const char* condition, const char* sentence, const char* file, int line);
void checkFailed(const char* condition, const char* sentence, const char* file, int line);

}  // namespace vz::platform

#if defined(VZ_ASSERTS) || !defined(NDEBUG)
#define VZ_ASSERT(cond, sentence) \
    ((cond) ? static_cast<void>(0) : ::vz::platform::assertFailed(#cond, sentence, __FILE__, __LINE__))
#else
#define VZ_ASSERT(cond, sentence) static_cast<void>(sizeof(!(cond)))
#endif

#define VZ_CHECK_OR_RETURN(cond, sentence, ...)                               \
    do {                                                                      \
        if (!(cond)) {                                                        \
            ::vz::platform::checkFailed(#cond, sentence, __FILE__, __LINE__); \
            return __VA_ARGS__;                                               \
        }                                                                     \
    } while (0)
