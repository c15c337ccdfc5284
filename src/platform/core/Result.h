#pragma once
// The outcome of an operation that can fail: a value of T, or a Failure (platform/core/Failure.h).
// Result<void> carries no value. Test it as a bool; value() and failure() may only be called on
// the matching side (checked by VZ_ASSERT).
//
//   Result<Mp3Encoded> r = WaveToMP3(wav, mp3);
//   if (!r) return showError(r.failure().userMessage);
#include <optional>
#include <utility>
#include <variant>

#include "platform/core/Assert.h"
#include "platform/core/Failure.h"

namespace vz::platform {

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Failure failure) : v_(std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        VZ_ASSERT(ok(), "the value of a failed result is read");
        return std::get<0>(v_);
    }
    const T& value() const {
        VZ_ASSERT(ok(), "the value of a failed result is read");
        return std::get<0>(v_);
    }
    // The value, as value() (on success only).
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Failure& failure() const {
        VZ_ASSERT(!ok(), "the failure of a successful result is read");
        return std::get<1>(v_);
    }

private:
    std::variant<T, Failure> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const {
        VZ_ASSERT(!ok(), "the failure of a successful result is read");
        return *failure_;
    }

private:
    std::optional<Failure> failure_;
};

}  // namespace vz::platform
