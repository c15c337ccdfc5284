#pragma once
// A handler's hold on a signal (Signal::connect): the handler stays connected while the handle
// lives and is removed when the handle is destroyed, reset or assigned over. A handle that
// outlives its signal does nothing. Move-only. Main thread only.
#include <cstdint>
#include <memory>

namespace vz::platform {

using HandlerId = uint64_t;

class Connection {
public:
    // What a connection needs of its signal: the removal of its handler.
    class Target {
    public:
        virtual ~Target() = default;
        virtual void removeHandler(HandlerId id) = 0;
        virtual bool hasHandler(HandlerId id) const = 0;
    };

    Connection() = default;
    Connection(std::weak_ptr<Target> target, HandlerId id) : target_(std::move(target)), id_(id) {}
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }

    // Removes the handler now (nothing when it is already gone).
    void reset();
    // The handler is still in a live signal.
    bool connected() const;

private:
    std::weak_ptr<Target> target_;
    HandlerId id_ = 0;
};

}  // namespace vz::platform
