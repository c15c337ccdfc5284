#pragma once
// A typed signal: handlers added and removed by id, dispatched synchronously in the order they
// were added. A handler removed during a dispatch (by itself or another handler) is not called
// afterwards; one added during a dispatch is first called by the next dispatch. Main thread only.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vz::platform {

using HandlerId = uint64_t;

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    HandlerId add(Handler handler) {
        const HandlerId id = nextId_++;
        handlers_.push_back({id, std::move(handler)});
        return id;
    }
    void remove(HandlerId id) {
        for (auto& h : handlers_)
            if (h.id == id) h.id = 0;  // compacted when no dispatch is running
        if (depth_ == 0) compact();
    }
    void dispatch(Args... args) {
        ++depth_;
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i) {
            if (handlers_[i].id == 0) continue;
            Handler h = handlers_[i].fn;  // a copy: the handler may remove itself
            h(args...);
        }
        if (--depth_ == 0) compact();
    }
    size_t listenerCount() const {
        size_t c = 0;
        for (auto& h : handlers_) c += h.id != 0;
        return c;
    }
    void removeAll() {
        for (auto& h : handlers_) h.id = 0;
        if (depth_ == 0) compact();
    }

private:
    struct Entry {
        HandlerId id;
        Handler fn;
    };
    void compact() {
        std::erase_if(handlers_, [](const Entry& e) { return e.id == 0; });
    }
    std::vector<Entry> handlers_;
    HandlerId nextId_ = 1;
    int depth_ = 0;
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
