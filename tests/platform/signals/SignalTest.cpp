/*
 * Checks that a signal type has one shared instance, that dispatch reaches the handlers registered
 * at that moment, and that handlers may add and remove handlers while being called. The instance
 * outlives a test, so both tests call removeAll before adding their own.
 */
#include <gtest/gtest.h>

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
    HandlerId a = s.add([&](int v) { got.push_back(v); });
    s.dispatch(1);
    s.remove(a);
    s.dispatch(2);
    EXPECT_EQ(got, (std::vector<int>{1}));
}

TEST(Signal, RemovalDuringDispatchIsSafe) {
    auto& s = Signals::get<Ping>();
    s.removeAll();
    std::vector<std::string> calls;
    // Declared before either add because the first handler captures both by reference; second gets
    // its real id after that handler is registered, but before dispatch reads it.
    HandlerId second = 0, first = 0;
    first = s.add([&](int) {
        calls.push_back("first");
        s.remove(first);   // itself
        s.remove(second);  // a later one: must not be called now
        s.add([&](int) { calls.push_back("added"); });
    });
    second = s.add([&](int) { calls.push_back("second"); });
    s.dispatch(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    s.dispatch(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    EXPECT_EQ(s.listenerCount(), 1u);
}
