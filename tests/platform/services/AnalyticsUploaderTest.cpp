// Analytics events posted to a real endpoint on 127.0.0.1: in order and batched, nothing but
// names, times, app and version; a stuck or failing endpoint never holds up the caller and never
// grows the queue past its bound; only http(s) endpoints are used.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/TestHttpServer.h"
#include "platform/services/AnalyticsUploader.h"

using namespace vz::platform;
using vz::test::waitFor;
using Clock = std::chrono::steady_clock;

namespace {

// Runs an AnalyticsUploader against a local server that can be told to hang or to fail. Events go
// from enqueue() into the uploader's queue and are posted as JSON; the handler keeps accepted
// bodies in bodies_, and eventsReceived() unpacks them into names. The handler runs on server
// threads, so bodies_ is guarded by mutex_ and the switches are atomic. Tests wait on the
// uploader's counters with waitFor() instead of sleeping for a fixed time.
class AnalyticsEndpoint : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        server_.server().Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            // Waits before taking the lock, so a hanging request does not block bodies() on the
            // test's thread.
            if (stuck_) {
                while (stuck_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::lock_guard<std::mutex> lock(mutex_);
            // A refused body is not stored, so a batch that is retried later appears once in
            // bodies_.
            if (failing_) {
                res.status = 503;
                return;
            }
            bodies_.push_back(req.body);
            res.status = 204;
        });
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        // Has to come before stop(), which joins the server thread: a handler still looping on
        // stuck_ would keep it from ending.
        stopping_ = true;
        server_.stop();
        Log::setEcho(true);
    }
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }
    std::vector<std::string> eventsReceived() {
        std::vector<std::string> names;
        for (const auto& b : bodies()) {
            const auto doc = nlohmann::json::parse(b);
            for (const auto& e : doc["events"]) names.push_back(e["event"]);
        }
        return names;
    }

    // Short delays keep batching and retries quick; the other options, maxBatch among them, keep
    // their defaults.
    static AnalyticsUploader::Options quick() {
        AnalyticsUploader::Options o;
        o.batchDelaySec = 0.05;
        o.retryDelaySec = 0.05;
        return o;
    }

    std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::atomic<bool> stuck_{false}, failing_{false}, stopping_{false};
    // Declared last and so destroyed first: the server is stopped before the members its handler
    // uses go away.
    vz::test::TestHttpServer server_;
};

TEST_F(AnalyticsEndpoint, EventsArriveInOrderInBatchesWithNothingElse) {
    AnalyticsUploader up(server_.url("events"), "1.2.3", quick());
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) names.push_back("event_" + std::to_string(i));
    // All events carry the same time, so the time cannot be what puts them in order.
    for (const auto& n : names) up.enqueue(n, 1'800'000'000);
    ASSERT_TRUE(waitFor([&] { return up.sentCount() == 120; }));
    EXPECT_EQ(eventsReceived(), names);
    const auto all = bodies();
    EXPECT_LT(all.size(), names.size());  // batched
    for (const auto& b : all) {
        const auto doc = nlohmann::json::parse(b);
        EXPECT_EQ(doc.size(), 3u) << b;  // app, version, events
        EXPECT_EQ(doc["app"], "Vesmira");
        EXPECT_EQ(doc["version"], "1.2.3");
        EXPECT_LE(doc["events"].size(), quick().maxBatch);
        for (const auto& e : doc["events"]) {
            EXPECT_EQ(e.size(), 2u) << b;  // t, event
            EXPECT_EQ(e["t"], 1'800'000'000);
        }
    }
    EXPECT_EQ(up.droppedCount(), 0);
}

TEST_F(AnalyticsEndpoint, AStuckEndpointNeitherHoldsTheCallerNorGrowsTheQueue) {
    stuck_ = true;
    AnalyticsUploader::Options o = quick();
    o.maxQueued = 100;
    auto up = std::make_unique<AnalyticsUploader>(server_.url("events"), "1", o);
    up->enqueue("first", 1);
    // Once "first" has left the queue, the uploader is busy with it and nothing drains the events
    // added below.
    ASSERT_TRUE(waitFor([&] { return up->queued() == 0; }));  // the first batch is in flight, stuck
    const auto t0 = Clock::now();
    for (int i = 0; i < 5000; ++i) up->enqueue("e" + std::to_string(i), 1);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));  // no send waited for the network
    EXPECT_EQ(up->queued(), 100u);
    // Of the 5000 events 100 stay queued and 4900 are dropped; "first", in flight, counts in
    // neither number.
    EXPECT_EQ(up->droppedCount(), 4900);
    const auto t1 = Clock::now();
    // stuck_ is still set, so no answer will come: the destructor has to give up the request
    // instead of waiting for it.
    up.reset();  // the app quits with a POST hanging
    EXPECT_LT(Clock::now() - t1, std::chrono::seconds(1));
}

TEST_F(AnalyticsEndpoint, AFailingEndpointIsRetriedAndNothingIsLostWithinTheBound) {
    failing_ = true;
    AnalyticsUploader up(server_.url("events"), "1", quick());
    for (int i = 0; i < 10; ++i) up.enqueue("e" + std::to_string(i), 1);
    // Two failed posts, not one, show that the uploader tried again after a failure.
    ASSERT_TRUE(waitFor([&] { return up.failedPosts() >= 2; }));
    EXPECT_EQ(up.sentCount(), 0);
    failing_ = false;
    ASSERT_TRUE(waitFor([&] { return up.sentCount() == 10; }));
    const std::vector<std::string> expected{"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"};
    // Comparing the whole list also catches an event delivered twice or out of order after the
    // retries.
    EXPECT_EQ(eventsReceived(), expected);
}

// Needs no fixture: usableEndpoint() is static, so neither a server nor an uploader is set up.
TEST(AnalyticsEndpointAddress, OnlyHttpAndHttpsAreUsed) {
    Log::setEcho(false);
    EXPECT_TRUE(AnalyticsUploader::usableEndpoint("https://stats.example.org/v1/events"));
    EXPECT_TRUE(AnalyticsUploader::usableEndpoint("http://127.0.0.1:8080/events"));
    for (const char* bad :
         {"file:///etc/passwd", "ftp://example.org/x", "javascript:alert(1)", "stats.example.org", ""})
        EXPECT_FALSE(AnalyticsUploader::usableEndpoint(bad)) << bad;
    Log::setEcho(true);
}

}  // namespace
