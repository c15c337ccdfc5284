#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpSession.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/TestHttpServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace vz::platform;
using vz::test::TestHttpServer;
using vz::test::waitFor;

namespace {

// The i / 7 term stretches the repeat from 256 bytes to 896, so a block of 256 bytes, or of 16 KB,
// that is lost or out of place changes the comparison.
std::string patternBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return s;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected contents
// fails without a separate check that it exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        auto& s = server_.server();
        s.Get("/hello.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, world", "text/plain");
        });
        s.Get("/big.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(big_, "application/octet-stream");
        });
        s.Get("/error/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("error page body", "text/plain");
        });
        // Promises the whole file, sends a third of it, then drops the connection.
        s.Get("/cut.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(big_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= big_.size() / 3) return false;
                                         sink.write(big_.data() + offset, big_.size() / 3);
                                         return true;
                                     });
        });
        // Sends slowly until the test lets go: for cancel and stall tests.
        s.Get("/slow.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(big_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (release_) return false;
                                         if (stall_) {
                                             // headers only, then silence
                                         } else if (offset == 0) {
                                             sink.write(big_.data(), 1000);
                                         } else {
                                             sink.write(big_.data() + offset, 100);
                                         }
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         return true;
                                     });
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        s.Get("/to-hello",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello.txt"); });
        s.Get("/to-other-port", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(other_.url("hello.txt"));
        });
        s.Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server_.url("hello.txt", "https"), 301);
        });
        s.Get("/to-self-forever",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/to-self-forever"); });
        // 3 KB/s without a length, for as long as the client listens.
        s.Get("/steady.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
                if (release_) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return sink.write(big_.data(), 300);
            });
        });
        // Two bytes a second, for as long as the client listens.
        s.Get("/drip.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(big_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (release_) return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                         return sink.write(big_.data() + offset, 1);
                                     });
        });
        other_.server().Get("/hello.txt", [this](const httplib::Request&, httplib::Response& res) {
            ++otherRequests_;
            res.set_content("from elsewhere", "text/plain");
        });
        ASSERT_TRUE(other_.start());
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        release_ = true;
        EXPECT_EQ(otherRequests_, 0) << "a redirect reached another port";
        other_.stop();
        server_.stop();
        Log::setEcho(true);
    }

    // A timeout marks the test as failed but returns from this helper only, so the caller's next
    // lines still run.
    static void wait(HttpRequest& r) {
        ASSERT_TRUE(waitFor([&] { return r.isDone(); })) << r.url();
    }

    // Members are destroyed from last to first: the client goes before the folder and the servers,
    // and the servers before the bytes and flags that their handlers read.
    std::string big_ = patternBytes(1 << 20);
    std::atomic<bool> release_{false};
    std::atomic<bool> stall_{false};
    std::atomic<int> otherRequests_{0};
    TestHttpServer server_;
    TestHttpServer other_;  // another port of the same host
    vz::test::TempDir tmp_{"http"};
    // A copy of the path, taken while members are initialized, so it has to stay below tmp_.
    const fs::path dir_ = tmp_.path;
    HttpClient http_;
};

TEST_F(HttpClientTest, TextOutcomesCarryTheRightFlags) {
    struct Case {
        std::string url;
        HttpOutcome outcome;
        long status;
        std::string text;
    };
    const std::string down = "http://127.0.0.1:" + std::to_string(vz::test::unusedPort()) + "/hello.txt";
    const Case cases[] = {
        {server_.url("hello.txt"), HttpOutcome::Success, 200, "hello, world"},
        {server_.url("to-hello"), HttpOutcome::Success, 200, "hello, world"},
        {server_.url("missing.txt"), HttpOutcome::HttpError, 404, ""},
        {server_.url("error/404"), HttpOutcome::HttpError, 404, ""},
        {server_.url("error/500"), HttpOutcome::HttpError, 500, ""},
        {server_.url("error/503"), HttpOutcome::HttpError, 503, ""},
        {server_.url("cut.bin"), HttpOutcome::NetworkError, 200, ""},
        {down, HttpOutcome::NetworkError, 0, ""},
        // A redirect may never leave the server asked: no local file is read, no other host or
        // port is asked, on a server's say-so.
        {server_.url("to-file"), HttpOutcome::HttpError, 302, ""},
        {server_.url("to-other-port"), HttpOutcome::HttpError, 302, ""},
        {server_.url("to-https"), HttpOutcome::HttpError, 301, ""},
        {server_.url("to-self-forever"), HttpOutcome::HttpError, 302, ""},
    };
    for (const Case& c : cases) {
        auto r = http_.getText(c.url);
        wait(*r);
        EXPECT_EQ(r->response().outcome, c.outcome) << c.url << ": " << r->response().error;
        EXPECT_EQ(r->statusCode(), c.status) << c.url;
        EXPECT_EQ(r->text(), c.text) << c.url;
        EXPECT_EQ(r->succeeded(), c.outcome == HttpOutcome::Success);
        EXPECT_EQ(r->response().error.empty(), c.outcome == HttpOutcome::Success) << c.url;
        // As a Result: no answer is a network failure, an answer that is not the body a server
        // one; the cause names the address.
        const auto outcome = r->outcome();
        ASSERT_EQ(outcome.ok(), c.outcome == HttpOutcome::Success) << c.url;
        if (!outcome) {
            EXPECT_EQ(outcome.failure().kind,
                      c.outcome == HttpOutcome::NetworkError ? Failure::Kind::Network : Failure::Kind::Server)
                << c.url;
            EXPECT_FALSE(outcome.failure().cancelled);
            EXPECT_EQ(outcome.failure().cause.rfind(c.url + ": ", 0), 0u) << outcome.failure().cause;
        }
    }
}

TEST_F(HttpClientTest, TextLargerThanTheCapIsRefused) {
    HttpOptions o;
    o.maxTextBytes = 4096;
    HttpClient small(o);
    auto r = small.getText(server_.url("big.bin"));
    wait(*r);
    EXPECT_EQ(r->response().outcome, HttpOutcome::SinkError);
    EXPECT_TRUE(r->text().empty());
    EXPECT_NE(r->response().error.find("larger than 4096"), std::string::npos) << r->response().error;
}

TEST_F(HttpClientTest, DownloadReportsProgressAndWritesTheWholeFile) {
    const fs::path dest = dir_ / "big.bin";
    auto r = http_.downloadToFile(server_.url("big.bin"), dest.string());
    float last = 0.0f;
    bool monotonic = true;
    while (!r->isDone()) {
        const float p = r->progress();
        monotonic = monotonic && p >= last && p <= 1.0f;
        last = p;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->succeeded()) << r->response().error;
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(r->progress(), 1.0f);
    EXPECT_EQ(r->bytesTotal(), static_cast<int64_t>(big_.size()));
    EXPECT_EQ(r->response().bytesReceived, static_cast<int64_t>(big_.size()));
    EXPECT_EQ(readFile(dest), big_);
    EXPECT_FALSE(fs::exists(dest.string() + ".part"));
}

TEST_F(HttpClientTest, FailedDownloadsLeaveNoFileAndKeepAnOlderOne) {
    const fs::path dest = dir_ / "kept.bin";
    std::ofstream(dest) << "older copy";
    for (const std::string path : {"cut.bin", "error/500", "missing.bin"}) {
        auto r = http_.downloadToFile(server_.url(path), dest.string());
        wait(*r);
        EXPECT_FALSE(r->succeeded()) << path;
        EXPECT_EQ(readFile(dest), "older copy") << path;
        EXPECT_FALSE(fs::exists(dest.string() + ".part")) << path;
    }
    auto fresh = http_.downloadToFile(server_.url("cut.bin"), (dir_ / "fresh.bin").string());
    wait(*fresh);
    EXPECT_TRUE(fresh->response().isNetworkError());
    EXPECT_FALSE(fs::exists(dir_ / "fresh.bin"));
    // Unwritable destination: a receiver error, not a network error.
    auto nowhere = http_.downloadToFile(server_.url("hello.txt"), (dir_ / "no" / "such" / "dir").string());
    wait(*nowhere);
    EXPECT_EQ(nowhere->response().outcome, HttpOutcome::SinkError);
}

TEST_F(HttpClientTest, CancelStopsADownloadPromptlyAndRemovesThePart) {
    const fs::path dest = dir_ / "slow.bin";
    auto r = http_.downloadToFile(server_.url("slow.bin"), dest.string());
    ASSERT_TRUE(waitFor([&] { return r->bytesReceived() >= 1000; }));
    EXPECT_GT(r->progress(), 0.0f);
    EXPECT_LT(r->progress(), 0.5f);
    const auto t0 = std::chrono::steady_clock::now();
    r->cancel();
    wait(*r);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(r->response().outcome, HttpOutcome::Cancelled);
    ASSERT_FALSE(r->outcome());
    EXPECT_TRUE(r->outcome().failure().cancelled);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_FALSE(fs::exists(dest.string() + ".part"));
    // Dropping a running handle cancels it too (and must not hang).
    auto dropped = http_.downloadToFile(server_.url("slow.bin"), (dir_ / "dropped.bin").string());
    ASSERT_TRUE(waitFor([&] { return dropped->bytesReceived() >= 1000; }));
    dropped.reset();
    EXPECT_FALSE(fs::exists(dir_ / "dropped.bin.part"));
}

// A server that goes silent, and one that drips two bytes a second, both end within the rate
// window (plus libcurl's few seconds of averaging) as a network error.
TEST_F(HttpClientTest, ATransferBelowTheMinimumRateEndsWithinTheWindow) {
    stall_ = true;
    HttpOptions o;
    o.rateWindowSec = 2.0;
    HttpClient impatient(o);
    for (const std::string path : {"slow.bin", "drip.bin"}) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = impatient.getText(server_.url(path));
        wait(*r);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(took, o.rateWindowSec + 6.0) << path;
        EXPECT_TRUE(r->response().isNetworkError()) << path << ": " << r->response().error;
        EXPECT_EQ(r->statusCode(), 200) << path;
    }
    // The defaults: 2 KB/s over 30 s, and a whole-transfer limit that grows with the size.
    const HttpOptions defaults;
    EXPECT_EQ(defaults.minBytesPerSec, 2048);
    EXPECT_EQ(defaults.rateWindowSec, 30.0);
    EXPECT_EQ(HttpSession::totalTimeoutFor(defaults, -1), defaults.unknownSizeTimeoutSec);
    EXPECT_GT(defaults.unknownSizeTimeoutSec, 0.0);
    EXPECT_LT(HttpSession::totalTimeoutFor(defaults, 1000), 120.0);
    EXPECT_GT(HttpSession::totalTimeoutFor(defaults, 100 << 20),
              HttpSession::totalTimeoutFor(defaults, 1 << 20) * 50);
}

// A response of no announced length that comes just fast enough never to be dropped for its rate
// (a 2 MB manifest at 3 KB/s) still ends, at the cap for transfers of unknown size.
TEST_F(HttpClientTest, ATransferOfUnknownSizeEndsAtItsCapHoweverSteadilyItComes) {
    HttpOptions o;
    // The rate check looks at whole windows longer than the cap, so only the cap can end the
    // trickle: in a sanitizer build its first second came in slower and tripped a 1 s window.
    o.rateWindowSec = 5.0;
    o.minBytesPerSec = 100;
    o.unknownSizeTimeoutSec = 2.0;
    HttpClient capped(o);
    const auto t0 = std::chrono::steady_clock::now();
    auto r = capped.getText(server_.url("steady.json"));
    wait(*r);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(r->response().isNetworkError()) << r->response().error;
    EXPECT_LT(took, 15.0) << "the trickle was read on past the cap";
    EXPECT_GE(took, 1.5);
}

// Two URLs have the same origin when these strings are equal, so letter case and an implied port
// (80 for http, 443 for https) are made uniform first. Text that is not a URL gives an empty
// string.
TEST(HttpOrigin, SchemeHostAndPortWithTheDefaultFilledIn) {
    EXPECT_EQ(HttpSession::originOf("http://127.0.0.1:8080/remote/x"), "http://127.0.0.1:8080");
    EXPECT_EQ(HttpSession::originOf("HTTPS://Example.COM/remote/"), "https://example.com:443");
    EXPECT_EQ(HttpSession::originOf("http://example.com/"), HttpSession::originOf("http://example.com:80/a"));
    EXPECT_NE(HttpSession::originOf("http://example.com/"), HttpSession::originOf("https://example.com/"));
    EXPECT_EQ(HttpSession::originOf("not a url"), "");
}

TEST_F(HttpClientTest, StreamHandsEveryByteInOrderAndCanBeStopped) {
    std::string got;
    int calls = 0;
    auto r = http_.stream(server_.url("big.bin"), [&](const char* d, size_t n) {
        got.append(d, n);  // worker thread; read only after isDone()
        ++calls;
        return true;
    });
    wait(*r);
    ASSERT_TRUE(r->succeeded()) << r->response().error;
    EXPECT_EQ(got, big_);
    EXPECT_GT(calls, 1);

    size_t seen = 0;
    auto stopped = http_.stream(server_.url("big.bin"), [&](const char*, size_t n) {
        seen += n;
        return seen < 100000;
    });
    wait(*stopped);
    EXPECT_EQ(stopped->response().outcome, HttpOutcome::SinkError);
    EXPECT_LT(seen, big_.size());

    // An error page is never streamed into the consumer.
    bool called = false;
    auto missing = http_.stream(server_.url("error/404"), [&](const char*, size_t) { return called = true; });
    wait(*missing);
    EXPECT_TRUE(missing->response().isHttpError());
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ReachabilityTellsAnsweringServersFromDeadOnes) {
    auto up = http_.checkReachable(server_.url("no-such-file"));
    auto down = http_.checkReachable("http://127.0.0.1:" + std::to_string(vz::test::unusedPort()) + "/");
    wait(*up);
    wait(*down);
    EXPECT_TRUE(up->response().gotResponse());
    EXPECT_EQ(up->statusCode(), 404);
    EXPECT_FALSE(down->response().gotResponse());
    EXPECT_TRUE(down->response().isNetworkError());
}

TEST_F(HttpClientTest, ARestartedServerIsReachedAgain) {
    const std::string url = server_.url("hello.txt");
    server_.stop();
    auto failed = http_.getText(url);
    wait(*failed);
    EXPECT_TRUE(failed->response().isNetworkError());
    ASSERT_TRUE(server_.start());
    auto ok = http_.getText(url);
    wait(*ok);
    EXPECT_EQ(ok->text(), "hello, world");
}

// One session serves successive requests; an error in one leaves no trace in the next.
TEST_F(HttpClientTest, ASessionCarriesOnAfterErrors) {
    HttpSession session;
    for (const std::string path :
         {"hello.txt", "error/500", "cut.bin", "hello.txt", "missing", "hello.txt"}) {
        std::string body;
        // get() returns when the transfer is over, so the body can be read on the next line with
        // no waiting.
        auto r = session.get(server_.url(path), [&](const char* d, size_t n) {
            body.append(d, n);
            return true;
        });
        // hello.txt comes back after an error page, after a broken connection and after a 404, so
        // a leftover status, error text or dead connection would show.
        if (path == "hello.txt") {
            EXPECT_TRUE(r.succeeded()) << r.error;
            EXPECT_EQ(body, "hello, world");
        } else {
            EXPECT_FALSE(r.succeeded()) << path;
        }
    }
}

// TLS verification is always on: a self-signed server is refused.
TEST(HttpsTest, AnUntrustedCertificateIsRefused) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl tool not installed";
    Log::setEcho(false);
    const vz::test::TempDir tmp("tls");
    const fs::path& dir = tmp.path;
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TestHttpServer tls(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
    tls.server().Get("/hello.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    ASSERT_TRUE(tls.start());
    HttpClient http;
    auto r = http.getText(tls.url("hello.txt", "https"));
    ASSERT_TRUE(waitFor([&] { return r->isDone(); }));
    EXPECT_TRUE(r->response().isNetworkError());
    EXPECT_TRUE(r->text().empty());
    EXPECT_EQ(r->statusCode(), 0);
    tls.stop();
    Log::setEcho(true);
}

}  // namespace
