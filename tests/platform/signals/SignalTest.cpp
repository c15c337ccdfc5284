#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/signals/Signal.h"

using namespace vz::platform;

namespace {
struct Ping : Signal<int> {};
struct Other : Signal<> {};
}  // namespace

TEST(Signal, OneInstancePerClassDispatchesToCurrentHandlers) {
    auto& s = Signals::get<Ping>();
    s.removeAll();
    EXPECT_EQ(&s, &Signals::get<Ping>());
    Signals::get<Other>().dispatch();  // nobody listening: nothing happens
    std::vector<int> got;
    Connection a = s.connect([&](int v) { got.push_back(v); });
    s.add([&](int v) { got.push_back(10 * v); });
    s.dispatch(1);
    a.reset();
    EXPECT_FALSE(a.connected());
    s.dispatch(2);
    EXPECT_EQ(got, (std::vector<int>{1, 10, 20}));
    s.removeAll();
}

TEST(Signal, RemovalDuringDispatchIsSafe) {
    auto& s = Signals::get<Ping>();
    s.removeAll();
    std::vector<std::string> calls;
    Connection first, second, added;
    first = s.connect([&](int) {
        calls.push_back("first");
        first.reset();   // itself
        second.reset();  // a later one: must not be called now
        added = s.connect([&](int) { calls.push_back("added"); });
    });
    second = s.connect([&](int) { calls.push_back("second"); });
    s.dispatch(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    s.dispatch(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    EXPECT_EQ(s.listenerCount(), 1u);
    s.removeAll();
}

// The handle is the handler's lifetime: released (destroyed, moved over, its owner gone), the
// handler goes; moved, it goes on; outliving its signal, it does nothing.
TEST(Signal, AConnectionRemovesItsHandlerWhenReleased) {
    auto s = std::make_unique<Signal<int>>();
    int calls = 0;
    {
        Connection c = s->connect([&](int) { ++calls; });
        EXPECT_TRUE(c.connected());
        s->dispatch(0);
    }
    s->dispatch(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s->listenerCount(), 0u);

    Connection moved;
    {
        Connection c = s->connect([&](int) { ++calls; });
        moved = std::move(c);
        EXPECT_FALSE(c.connected());
    }
    s->dispatch(0);
    EXPECT_EQ(calls, 2);
    moved = s->connect([&](int) { calls += 100; });  // the one it held goes
    s->dispatch(0);
    EXPECT_EQ(calls, 102);
    EXPECT_EQ(s->listenerCount(), 1u);

    std::vector<Connection> owned;
    owned.push_back(s->connect([&](int) { ++calls; }));
    owned.push_back(s->connect([&](int) { ++calls; }));
    EXPECT_EQ(s->listenerCount(), 3u);
    owned.clear();
    EXPECT_EQ(s->listenerCount(), 1u);

    s.reset();  // the signal goes first
    EXPECT_FALSE(moved.connected());
    moved.reset();  // nothing left to remove
}

// A handler may destroy the signal it is called by (a button that closes its own dialog): the
// dispatch ends without touching what was freed, and the later handlers of that dispatch run.
TEST(Signal, AHandlerMayDestroyTheSignalItRunsFrom) {
    auto s = std::make_unique<Signal<>>();
    int later = 0;
    Connection a = s->connect([&] { s.reset(); });
    Connection b = s->connect([&] { ++later; });
    s->dispatch();
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(a.connected());
}
