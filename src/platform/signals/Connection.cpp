#include "platform/signals/Connection.h"

#include <utility>

namespace vz::platform {

Connection::Connection(Connection&& other) noexcept
    : target_(std::move(other.target_)), id_(std::exchange(other.id_, 0)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        reset();
        target_ = std::move(other.target_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Connection::reset() {
    if (id_ != 0)
        if (auto t = target_.lock()) t->removeHandler(id_);
    target_.reset();
    id_ = 0;
}

bool Connection::connected() const {
    auto t = target_.lock();
    return t && id_ != 0 && t->hasHandler(id_);
}

}  // namespace vz::platform
