#pragma once
// The coroutine types, from <coroutine> or, with libc++ before 14 (the browser build's clang),
// from <experimental/coroutine>, where they sit in std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace vz::platform::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace vz::platform::co
#else
#include <experimental/coroutine>
namespace vz::platform::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace vz::platform::co
#endif
