#pragma once
// A reference to a finger that reads as none once the finger is gone.
#include <cstdint>

namespace vz::platform {

class Finger;

class FingerRef {
public:
    FingerRef() = default;
    FingerRef(const Finger* f);  // NOLINT: implicit on purpose
    Finger* get() const;
    explicit operator bool() const { return get() != nullptr; }
    Finger* operator->() const { return get(); }
    bool operator==(const Finger* f) const;
    bool operator==(const FingerRef& o) const { return serial_ == o.serial_; }
    uint64_t serial() const { return serial_; }
    void reset() { serial_ = 0; }

private:
    uint64_t serial_ = 0;
};

}  // namespace vz::platform
