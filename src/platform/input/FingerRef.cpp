/*
 * Holds a finger's serial and looks it up in Input at each access; serial 0 means no finger, as
 * Input numbers them from 1.
 */
#include "platform/input/FingerRef.h"

#include "platform/input/Finger.h"
#include "platform/input/Input.h"

namespace vz::platform {

FingerRef::FingerRef(const Finger* f) : serial_(f ? f->serial : 0) {}

Finger* FingerRef::get() const { return serial_ ? Input::bySerial(serial_) : nullptr; }

bool FingerRef::operator==(const Finger* f) const {
    return f ? (serial_ != 0 && f->serial == serial_) : get() == nullptr;
}

}  // namespace vz::platform
