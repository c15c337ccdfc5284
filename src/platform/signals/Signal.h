#pragma once
// A typed signal, dispatched synchronously to its handlers in the order they were connected.
// A handler given to `add` stays for the signal's life (a widget's own button, a screen built
// once); one given to `connect` stays while the returned Connection lives, so whoever holds the
// handle (a component, usually through Component::whileEnabled) lets go of it by being released.
// A handler removed during a dispatch (by itself or another) is not called afterwards; one added
// during a dispatch is first called by the next dispatch. Main thread only.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/signals/Connection.h"

namespace vz::platform {

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() : core_(std::make_shared<Core>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // For the signal's whole life.
    void add(Handler handler) { core_->add(std::move(handler)); }
    // For as long as the returned handle lives.
    [[nodiscard]] Connection connect(Handler handler) {
        const HandlerId id = core_->add(std::move(handler));
        return Connection(std::weak_ptr<Connection::Target>(core_), id);
    }
    void dispatch(Args... args) {
        const std::shared_ptr<Core> core = core_;  // a handler may destroy the signal's owner
        ++core->depth;
        const size_t n = core->handlers.size();
        for (size_t i = 0; i < n; ++i) {
            if (core->handlers[i].id == 0) continue;
            Handler h = core->handlers[i].fn;  // a copy: the handler may remove itself
            h(args...);
        }
        if (--core->depth == 0) core->compact();
    }
    size_t listenerCount() const {
        size_t c = 0;
        for (auto& h : core_->handlers) c += h.id != 0;
        return c;
    }
    void removeAll() {
        for (auto& h : core_->handlers) h.id = 0;
        if (core_->depth == 0) core_->compact();
    }

private:
    struct Entry {
        HandlerId id;
        Handler fn;
    };
    struct Core final : Connection::Target {
        std::vector<Entry> handlers;
        HandlerId nextId = 1;
        int depth = 0;

        HandlerId add(Handler fn) {
            const HandlerId id = nextId++;
            handlers.push_back({id, std::move(fn)});
            return id;
        }
        void removeHandler(HandlerId id) override {
            for (auto& h : handlers)
                if (h.id == id) h.id = 0;  // compacted when no dispatch is running
            if (depth == 0) compact();
        }
        bool hasHandler(HandlerId id) const override {
            for (auto& h : handlers)
                if (h.id == id) return true;
            return false;
        }
        void compact() {
            std::erase_if(handlers, [](const Entry& e) { return e.id == 0; });
        }
    };
    std::shared_ptr<Core> core_;
};

// The hub: one shared instance per signal class, fetched by the class.
class Signals {
public:
    template <typename S>
    static S& get() {
        static S instance;
        return instance;
    }
};

}  // namespace vz::platform
