// The content server, running for real on 127.0.0.1: files, ranges, types, and every way of
// asking for something outside its folder.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "content/DeadlineSocketStream.h"
#include "content/StaticFileServer.h"
#include "support/RawTcpClient.h"
#include "support/TempDir.h"

namespace vz::tools {
namespace {

namespace fs = std::filesystem;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Runs a real server on its own thread for each test, over a small folder tree made afresh.
// Derived fixtures change only the server's limits, by overriding limits().
class StaticFileServing : public ::testing::Test {
protected:
    void SetUp() override {
        // The served folder sits one level below the temporary one, so secret.txt is a real file
        // that "/../secret.txt" would reach if the server followed it.
        root_ = base_ / "root";
        fs::create_directories(root_ / "remote" / "packs" / "p");
        write(root_ / "remote" / "catalog.json", "{\"format\":1}");
        write(root_ / "remote" / "android.ver", "0.1.0\n");
        write(root_ / "remote" / "android.update", "");
        write(root_ / "remote" / "p_preview.mp3", std::string(1000, 'm'));
        write(root_ / "remote" / "packs" / "p" / "a.ogg", digits(5000));
        write(root_ / "remote" / "packs" / "p" / "t.png", "png");
        write(root_ / "remote" / "empty.json", "");
        write(root_ / ".stamp", "hidden");
        write(base_ / "secret.txt", "outside");
        // One link leads out of the served folder and must be refused; the other stays inside and
        // must be served.
        fs::create_symlink(base_ / "secret.txt", root_ / "remote" / "escape.txt");
        fs::create_symlink(root_ / "remote" / "catalog.json", root_ / "remote" / "alias.json");
        // limits() is virtual and works here because SetUp runs once the object is fully built.
        // Called from this class's constructor, it would ignore the derived override.
        server_ = std::make_unique<StaticFileServer>(root_, limits());
        // Port 0 lets the system pick a free port, so tests running side by side don't collide;
        // bind() returns the one chosen.
        port_ = server_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_url_encode(false);  // send the paths exactly as written here
        // The server is listening once bind() returned; wait for its accept loop all the same.
        for (int i = 0; i < 200 && !client_->Get("/remote/android.ver"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // stop() has to come before join(), since the thread is inside run() until then. Both checks
    // are needed because TearDown also runs after a SetUp that failed before creating the server
    // or the thread; a thread left joinable would end the whole program when destroyed.
    void TearDown() override {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    static void write(const fs::path& f, const std::string& text) {
        std::ofstream(f, std::ios::binary) << text;
    }
    // The byte at offset i is the digit i % 10, so a body cut at the wrong place shows it: offset
    // 4993 must begin with '3'.
    static std::string digits(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
        return s;
    }
    virtual GuardedHttpServer::Limits limits() const { return {}; }
    // Returns -1 when no reply came at all, which no expected HTTP status can match.
    int status(const std::string& path) {
        auto res = client_->Get(path.c_str());
        return res ? res->status : -1;
    }

    // base_ is initialised from tmp_.path, and members are initialised in the order they are
    // declared, so tmp_ has to stay above it.
    vz::test::TempDir tmp_{"serve"};
    const fs::path base_ = tmp_.path;
    fs::path root_;
    std::unique_ptr<StaticFileServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
    int port_ = -1;
};

TEST_F(StaticFileServing, ServesFilesWithTheirTypes) {
    EXPECT_EQ(server_->url(), "http://127.0.0.1:" + std::to_string(port_) + "/");
    const std::pair<const char*, const char*> cases[] = {
        {"/remote/catalog.json", "application/json"},
        {"/remote/android.ver", "text/plain; charset=utf-8"},
        {"/remote/android.update", "text/plain; charset=utf-8"},
        {"/remote/p_preview.mp3", "audio/mpeg"},
        {"/remote/packs/p/a.ogg", "audio/ogg"},
        {"/remote/packs/p/t.png", "image/png"},
        {"/remote/alias.json", "application/json"},  // a symlink that stays inside is fine
    };
    for (auto [path, type] : cases) {
        auto res = client_->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), type) << path;
    }
    auto res = client_->Get("/remote/android.ver");
    EXPECT_EQ(res->body, "0.1.0\n");
    EXPECT_EQ(client_->Get("/remote/packs/p/a.ogg")->body, digits(5000));
    // HEAD announces the size GET would send, 5000, but carries no body.
    auto head = client_->Head("/remote/packs/p/a.ogg");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "5000");
    EXPECT_TRUE(head->body.empty());
}

TEST_F(StaticFileServing, ServesByteRanges) {
    const std::string all = digits(5000);
    // Both ends of a byte range are included, so 10-19 is ten bytes. The content repeats every ten
    // bytes, so bytes 0-9 would look the same; the Content-Range check is what proves the offset.
    auto res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->body, all.substr(10, 10));
    EXPECT_EQ(res->get_header_value("Content-Range"), "bytes 10-19/5000");
    EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes");

    // With no end given, the range runs to the end of the file: the last ten bytes.
    res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=4990-"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->body, all.substr(4990));

    // With no start given, the number is a length counted from the end: 5000 - 7 = 4993.
    res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=-7"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->body, all.substr(4993));

    // Offset 9000 lies past the last byte, 4999, so nothing can be served and the answer is 416,
    // not an empty 206.
    res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=9000-9100"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 416);
}

TEST_F(StaticFileServing, RefusalsAndEmptyFilesAreWellFormedReplies) {
    // A range past the end: one Content-Range naming the size, and the reply's own text whole.
    vz::test::RawTcpClient range(port_);
    // The request asks the server to close the connection, so that the end of the reply is also
    // the end of the stream.
    ASSERT_TRUE(
        range.send("GET /remote/packs/p/a.ogg HTTP/1.1\r\nHost: x\r\nRange: bytes=9000-9100\r\n"
                   "Connection: close\r\n\r\n"));
    const std::string reply = range.receiveAll(5000);
    // rfind() with position 0 can only match at the very start, so this checks that the reply
    // begins with the status line.
    EXPECT_EQ(reply.rfind("HTTP/1.1 416", 0), 0u) << reply;
    EXPECT_EQ(count(reply, "Content-Range:"), 1u) << reply;
    EXPECT_NE(reply.find("Content-Range: bytes */5000\r\n"), std::string::npos) << reply;
    // The text must follow the blank line directly, which shows that the body is the refusal's own
    // and not part of the file.
    EXPECT_NE(reply.find("\r\n\r\nrange not satisfiable\n"), std::string::npos) << reply;

    // An empty file is still a file: 200 with a length of 0, not an error.
    auto empty = client_->Get("/remote/empty.json");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->get_header_value("Content-Length"), "0");
    EXPECT_TRUE(empty->body.empty());

    // Other methods are refused before their body is read: the reply comes although the body
    // never does, and the connection ends with it.
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        vz::test::RawTcpClient c(port_);
        // The header promises a million bytes and none are sent. A server that waited for the body
        // before refusing would leave this client without an answer.
        ASSERT_TRUE(c.send(std::string(method) +
                           " /remote/catalog.json HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n"));
        const std::string r = c.receiveAll(5000);
        EXPECT_EQ(r.rfind("HTTP/1.1 405", 0), 0u) << method << ": " << r;
        EXPECT_NE(r.find("Allow: GET, HEAD\r\n"), std::string::npos) << method;
        EXPECT_TRUE(c.closedByServer()) << method;
    }
}

// Many slow and idle clients hold connections while a normal client is served.
TEST_F(StaticFileServing, SlowAndIdleClientsDoNotKeepOthersWaiting) {
    std::vector<std::unique_ptr<vz::test::RawTcpClient>> slow, idle;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<vz::test::RawTcpClient>(port_));
        // The request stops in the middle of a header line, so the server can't answer it yet and
        // has to keep the connection waiting.
        ASSERT_TRUE(slow.back()->send("GET /remote/android.ver HTTP/1.1\r\nX-Slow: "));
    }
    // These connect and send nothing at all, which together with the slow ones makes 264
    // connections held open.
    for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<vz::test::RawTcpClient>(port_));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all of them accepted
    for (auto& c : slow) ASSERT_TRUE(c->send("a"));               // and still dripping

    httplib::Client normal("127.0.0.1", port_);
    normal.set_read_timeout(5, 0);  // half the request timeout: the slow ones are still held
    auto res = normal.Get("/remote/android.ver");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "0.1.0\n");
    // Serving the normal client by throwing out the slow ones would pass the checks above, so all
    // 200 must still be connected.
    size_t open = 0;
    for (auto& c : slow) open += c->closedByServer() ? 0 : 1;
    EXPECT_EQ(open, slow.size()) << "slow clients were dropped rather than waited alongside";
}

// Shortens the two timeouts so that the test can watch them expire. The request limit is the
// longer one, which lets the test tell them apart.
class BoundedConnections : public StaticFileServing {
protected:
    GuardedHttpServer::Limits limits() const override {
        GuardedHttpServer::Limits l;
        l.requestTimeout = std::chrono::milliseconds(600);
        l.idleTimeout = std::chrono::milliseconds(400);
        return l;
    }
};

// One worker only: a client that asks for a large file and never reads must not keep it.
class OneWorker : public StaticFileServing {
protected:
    GuardedHttpServer::Limits limits() const override {
        GuardedHttpServer::Limits l;
        // With a single worker, one connection that holds it is enough to block everyone else, so
        // the next client's answer depends on the write timeout.
        l.workers = 1;
        l.writeTimeout = std::chrono::milliseconds(500);
        l.idleTimeout = std::chrono::milliseconds(300);  // the set-up's kept-alive client lets go
        return l;
    }
};

TEST_F(OneWorker, AClientThatStopsReadingIsDroppedAndTheNextOneServed) {
    write(root_ / "remote" / "big.bin", std::string(64 << 20, 'b'));  // more than any socket buffer
    vz::test::RawTcpClient reader(port_);
    ASSERT_TRUE(reader.send("GET /remote/big.bin HTTP/1.1\r\nHost: x\r\n\r\n"));  // and reads nothing
    // Gives the big request time to reach the worker first; otherwise the second client might be
    // served before there is anything to block it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    httplib::Client next("127.0.0.1", port_);
    // Ten seconds leaves ample room for the 500 ms write timeout to free the worker before this
    // client gives up.
    next.set_read_timeout(10, 0);
    auto res = next.Get("/remote/android.ver");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "0.1.0\n");
}

TEST_F(BoundedConnections, ARequestThatNeverEndsAndASilentConnectionAreClosed) {
    // Three ways of holding a connection: a request that never finishes, one that never starts,
    // and a kept-alive connection with nothing more to ask.
    vz::test::RawTcpClient dripping(port_), silent(port_), kept(port_);
    ASSERT_TRUE(dripping.send("GET /remote/android.ver HTTP/1.1\r\n"));
    ASSERT_TRUE(kept.send("GET /remote/android.ver HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(kept.receiveAll(300).find("0.1.0"), std::string::npos);
    // A header byte every 100 ms, for up to ten times the request timeout.
    bool dripClosed = false;
    for (int i = 0; i < 60 && !dripClosed; ++i) {
        // A byte every 100 ms stays well inside the 400 ms idle timeout, so only the 600 ms limit
        // on the whole request can end this one. The result of send() is ignored because the
        // server may already have closed.
        dripping.send("X");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dripClosed = dripping.closedByServer();
    }
    EXPECT_TRUE(dripClosed) << "a request dripping for 6 s was still being read";
    // Checked after the dripping loop on purpose: waiting out the 600 ms request limit also gives
    // the 400 ms idle timeout time to pass.
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_TRUE(kept.closedByServer());  // idle after its answer
}

// Every 416 names the size; a Range header that is not a valid byte range set is ignored (the
// whole file, 200), as HTTP asks of a unit it does not know.
TEST_F(StaticFileServing, RangesThatCannotBeMetNameTheSizeAndOthersAreIgnored) {
    struct Case {
        const char* range;
        int status;
    } cases[] = {
        {"bytes=9000-9100", 416}, {"bytes=5000-", 416}, {"bytes=-0", 416},
        {"items=0-5", 200},       {"bytes=5-3", 200},   {"bytes=99999999999999999999-", 200},
        {"bytes=abc", 200},       {"bytes=-", 200},     {"Bytes=0-4", 200},
        {"bytes=0-4, x", 200},    {"bytes=0-4", 206},   {"bytes = 0-4", 200},
    };
    for (const Case& c : cases) {
        vz::test::RawTcpClient raw(port_);
        ASSERT_TRUE(raw.send("GET /remote/packs/p/a.ogg HTTP/1.1\r\nHost: x\r\nRange: " +
                             std::string(c.range) + "\r\nConnection: close\r\n\r\n"));
        const std::string reply = raw.receiveAll(5000);
        EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << c.range << ": " << reply;
        if (c.status == 416) {
            EXPECT_EQ(count(reply, "Content-Range:"), 1u) << c.range << ": " << reply;
            EXPECT_NE(reply.find("Content-Range: bytes */5000\r\n"), std::string::npos)
                << c.range << ": " << reply;
        }
        if (c.status == 200) {
            EXPECT_NE(reply.find("Content-Length: 5000\r\n"), std::string::npos) << c.range;
        }
    }
}

// A request line that cannot be parsed gets one 400 and the connection ends: what follows on it
// is no request of its own.
TEST_F(StaticFileServing, AMalformedRequestGetsOneReplyAndTheConnectionCloses) {
    for (const char* request :
         {"NONSENSE\r\n\r\n", "GET\r\nHost: x\r\n\r\n", "GET /remote/android.ver HTTP/9\r\n\r\n"}) {
        vz::test::RawTcpClient raw(port_);
        std::string many;
        for (int i = 0; i < 4; ++i) many += request;
        ASSERT_TRUE(raw.send(many));
        const std::string reply = raw.receiveAll(3000);
        EXPECT_EQ(count(reply, "HTTP/1.1 "), 1u) << request << reply;
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << request << reply;
        EXPECT_TRUE(raw.closedByServer()) << request;
    }
    // A good request on a kept-alive connection is answered and the connection kept.
    vz::test::RawTcpClient kept(port_);
    ASSERT_TRUE(
        kept.send("GET /remote/android.ver HTTP/1.1\r\nHost: x\r\n\r\nGET /remote/android.ver "
                  "HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(count(kept.receiveAll(300), "HTTP/1.1 200"), 2u);
    EXPECT_FALSE(kept.closedByServer());
}

// Few workers, each taken by a client that asked for a large file and reads it a byte now and
// then: a normal client is still served, and only the stalled ones were dropped for it.
class FourWorkers : public StaticFileServing {
protected:
    GuardedHttpServer::Limits limits() const override {
        GuardedHttpServer::Limits l;
        l.workers = 4;
        l.writeTimeout = std::chrono::seconds(60);       // what a stalled reader would hold otherwise
        l.idleTimeout = std::chrono::milliseconds(300);  // the set-up's kept-alive client lets go
        return l;
    }
};

TEST_F(FourWorkers, SlowReadersHoldingEveryWorkerNeverKeepANormalClientWaiting) {
    write(root_ / "remote" / "big.bin", std::string(64 << 20, 'b'));  // more than any socket buffer
    std::this_thread::sleep_for(std::chrono::milliseconds(500));      // the set-up's client is gone
    std::vector<std::unique_ptr<vz::test::RawTcpClient>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<vz::test::RawTcpClient>(port_));
        ASSERT_TRUE(slow.back()->send("GET /remote/big.bin HTTP/1.1\r\nHost: x\r\n\r\n"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int round = 0; round < 3; ++round) {
        httplib::Client normal("127.0.0.1", port_);
        normal.set_read_timeout(5, 0);
        normal.set_connection_timeout(5, 0);
        auto res = normal.Get("/remote/android.ver");
        ASSERT_TRUE(res) << "round " << round;
        EXPECT_EQ(res->body, "0.1.0\n");
    }
}

// A response written in pieces (status line, headers, body) leaves in one send at its end: small
// segments one after another would wait for the peer's delayed acknowledgement (40 ms each on a
// kept-alive connection). A large body goes in large pieces.
TEST(DeadlineSocketStream, AResponseWrittenInPiecesGoesOutInOneSend) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    {
        DeadlineSocketStream stream(fds[0], std::chrono::milliseconds(1000), nullptr);
        for (const char* piece : {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "\r\n", "hello"})
            ASSERT_EQ(stream.write(piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
        pollfd p{fds[1], POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 50), 0) << "sent before the response was complete";
        ASSERT_TRUE(stream.flush());
        EXPECT_EQ(stream.sendCalls(), 1u);
        char buf[256];
        const ssize_t n = ::recv(fds[1], buf, sizeof buf, 0);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max<ssize_t>(0, n))),
                  "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");

        std::thread reader([&] {
            char sink[65536];
            size_t got = 0;
            while (got < (4u << 20)) {
                const ssize_t r = ::recv(fds[1], sink, sizeof sink, 0);
                if (r <= 0) break;
                got += static_cast<size_t>(r);
            }
        });
        const std::string block(16 * 1024, 'x');
        for (int i = 0; i < 256; ++i) ASSERT_GT(stream.write(block.data(), block.size()), 0);
        ASSERT_TRUE(stream.flush());
        reader.join();
        EXPECT_LE(stream.sendCalls(), 1u + 4 * 16 * 2) << "4 MB in pieces of about 256 KB";
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(StaticFileServing, MissingFilesAndFoldersAreNotFound) {
    // Folders get the same 404 as missing files, with or without a closing slash. So do two paths
    // to files that exist: the dot file .stamp, and a.ogg reached through a "." segment.
    for (const char* path : {"/remote/nothing.json", "/", "/remote", "/remote/", "/remote/packs/p/",
                             "/.stamp", "/remote/packs/./p/a.ogg", "/remote/%2estamp"}) {
        EXPECT_EQ(status(path), 404) << path;
    }
    auto res = client_->Get("/remote/packs/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("a.ogg"), std::string::npos);  // no listing
}

TEST_F(StaticFileServing, NothingOutsideTheFolderIsServed) {
    // The climbs are tried plain, percent-encoded in either case, with encoded slashes and with
    // backslashes, next to absolute paths, the outward link and a NUL byte. They reach the server
    // as written because the set-up turned off the client's own encoding.
    const char* attempts[] = {
        "/../secret.txt",
        "/remote/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/remote/%2E%2E/%2e%2e/secret.txt",
        "/remote/..%2f..%2fsecret.txt",
        "//etc/passwd",
        "/%2Fetc%2Fpasswd",
        "/remote/escape.txt",
        "/remote\\..\\..\\secret.txt",
        "/remote/%00/../x",
    };
    for (const char* path : attempts) {
        auto res = client_->Get(path);
        if (!res) continue;  // refused at the connection is refused too
        EXPECT_TRUE(res->status == 400 || res->status == 403 || res->status == 404)
            << path << " → " << res->status;
        // "outside" is the text of secret.txt, and "root:" is how the system's password file
        // usually begins; either one in a body would mean a file was leaked.
        EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
        EXPECT_EQ(res->body.find("root:"), std::string::npos) << path;
    }
    // The loop accepts several refusals; these fix the exact ones. Climbing out, plainly or
    // encoded, and following the outward link are 403, while a path with an empty segment is
    // malformed, 400.
    EXPECT_EQ(status("/../secret.txt"), 403);
    EXPECT_EQ(status("/%2e%2e/secret.txt"), 403);
    EXPECT_EQ(status("//etc/passwd"), 400);
    EXPECT_EQ(status("/remote/escape.txt"), 403);
}

// A page under the isolated folder gets the headers WebAssembly threads need; the content beside
// it is served as before.
TEST_F(StaticFileServing, IsolatedFolderCarriesCrossOriginIsolation) {
    server_->stop();
    thread_.join();
    fs::create_directories(root_ / "web");
    write(root_ / "web" / "index.html", "<!doctype html>");
    write(root_ / "web" / "vesmira.wasm", "\0asm");
    server_ = std::make_unique<StaticFileServer>(root_, limits());
    server_->setIsolatedFolder("/web/");
    port_ = server_->bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    for (int i = 0; i < 200 && !client_->Get("/remote/android.ver"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto page = client_->Get("/web/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(page->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    auto wasm = client_->Get("/web/vesmira.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    auto content = client_->Get("/remote/catalog.json");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->status, 200);
    EXPECT_FALSE(content->has_header("Cross-Origin-Embedder-Policy"));
    auto missing = client_->Get("/web/none.js");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

std::string gzipped(const std::string& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A file with a current gzipped twin goes out as that twin to a client that accepts gzip, and as
// it is to one that does not, asks for a range, or when the twin is older than the file.
TEST_F(StaticFileServing, SendsTheGzippedTwinOnlyToClientsThatAcceptIt) {
    fs::create_directories(root_ / "web");
    const std::string js = "var vesmira = 1;\n" + digits(20000);
    write(root_ / "web" / "app.js", js);
    const std::string gz = gzipped(js);
    ASSERT_LT(gz.size(), js.size() / 4);
    write(root_ / "web" / "app.js.gz", gz);
    client_->set_decompress(false);  // the bytes as they travel

    struct Case {
        const char* acceptEncoding;
        bool gzip;
    } cases[] = {
        {"gzip, deflate, br", true},
        {"GZIP", true},
        {"deflate, gzip;q=0.5", true},
        {"*", true},
        {"x-gzip", true},
        {"", false},
        {"identity", false},
        {"br", false},
        {"gzip;q=0", false},
        {"gzip; q=0.0", false},
        {"*, gzip;q=0", false},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (*c.acceptEncoding) headers.emplace("Accept-Encoding", c.acceptEncoding);
        auto res = client_->Get("/web/app.js", headers);
        ASSERT_TRUE(res) << c.acceptEncoding;
        EXPECT_EQ(res->status, 200) << c.acceptEncoding;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.gzip ? "gzip" : "") << c.acceptEncoding;
        EXPECT_EQ(res->body, c.gzip ? gz : js) << c.acceptEncoding;
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(c.gzip ? gz.size() : js.size()));
    }
    // A client that decodes what it gets sees the file itself.
    client_->set_decompress(true);
    auto decoded = client_->Get("/web/app.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->body, js);
    client_->set_decompress(false);

    auto ranged = client_->Get("/web/app.js", {{"Accept-Encoding", "gzip"}, {"Range", "bytes=0-2"}});
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->status, 206);
    EXPECT_EQ(ranged->body, "var");
    EXPECT_FALSE(ranged->has_header("Content-Encoding"));

    auto head = client_->Head("/web/app.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(gz.size()));

    // A rebuilt file whose twin was not made again: the file as it is, never the stale twin.
    const std::string rebuilt = "var vesmira = 2;\n" + digits(20000);
    write(root_ / "web" / "app.js", rebuilt);
    fs::last_write_time(root_ / "web" / "app.js",
                        fs::last_write_time(root_ / "web" / "app.js.gz") + std::chrono::seconds(2));
    auto fresh = client_->Get("/web/app.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->has_header("Content-Encoding"));
    EXPECT_EQ(fresh->body, rebuilt);

    // Files without a twin are never announced as varying.
    auto plainFile = client_->Get("/remote/catalog.json", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(plainFile);
    EXPECT_FALSE(plainFile->has_header("Content-Encoding"));
    EXPECT_FALSE(plainFile->has_header("Vary"));
}

// Validators: the tag or date a client cached gets 304 while the file is unchanged, and the file
// again once it changed; each encoding has its own tag.
TEST_F(StaticFileServing, ACachedCopyIsRevalidatedNotSentAgain) {
    fs::create_directories(root_ / "web");
    const std::string wasm = digits(30000);
    write(root_ / "web" / "app.wasm", wasm);
    write(root_ / "web" / "app.wasm.gz", gzipped(wasm));
    client_->set_decompress(false);

    auto first = client_->Get("/web/app.wasm");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    const std::string date = first->get_header_value("Last-Modified");
    ASSERT_FALSE(tag.empty());
    ASSERT_FALSE(date.empty());
    EXPECT_EQ(tag.front(), '"');
    EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
    auto zipped = client_->Get("/web/app.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(zipped);
    const std::string zippedTag = zipped->get_header_value("ETag");
    EXPECT_NE(zippedTag, tag);

    struct Case {
        httplib::Headers headers;
        int status;
    } cases[] = {
        {{{"If-None-Match", tag}}, 304},
        {{{"If-None-Match", "W/" + tag}}, 304},
        {{{"If-None-Match", "\"other\", " + tag}}, 304},
        {{{"If-None-Match", "*"}}, 304},
        {{{"If-None-Match", "\"other\""}}, 200},
        {{{"If-None-Match", zippedTag}}, 200},  // the gzipped bytes are not what this client gets
        {{{"If-None-Match", zippedTag}, {"Accept-Encoding", "gzip"}}, 304},
        {{{"If-Modified-Since", date}}, 304},
        {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
        {{{"If-Modified-Since", "yesterday"}}, 200},
        // A tag that no longer matches wins over a date that would.
        {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", date}}, 200},
    };
    for (const Case& c : cases) {
        auto res = client_->Get("/web/app.wasm", c.headers);
        ASSERT_TRUE(res);
        const std::string what = c.headers.begin()->first + ": " + c.headers.begin()->second;
        EXPECT_EQ(res->status, c.status) << what;
        if (c.status == 304) {
            EXPECT_TRUE(res->body.empty()) << what;
            EXPECT_FALSE(res->get_header_value("ETag").empty()) << what;
        } else {
            EXPECT_EQ(res->body.size(),
                      res->has_header("Content-Encoding") ? zipped->body.size() : wasm.size());
        }
    }

    // Rebuilt (with its twin): the old tag gets the new file.
    const std::string rebuilt = digits(30001);
    write(root_ / "web" / "app.wasm", rebuilt);
    write(root_ / "web" / "app.wasm.gz", gzipped(rebuilt));
    auto again = client_->Get("/web/app.wasm", {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(again->body, rebuilt);
    EXPECT_NE(again->get_header_value("ETag"), tag);
    auto againZipped =
        client_->Get("/web/app.wasm", {{"If-None-Match", zippedTag}, {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(againZipped);
    EXPECT_EQ(againZipped->status, 200);
    EXPECT_EQ(againZipped->body, gzipped(rebuilt));
}

TEST(StaticFileServer, ResolvesOnlyRegularFilesInsideTheRoot) {
    // canonical() gives the folder's real path, since the temporary folder may itself be reached
    // through a symlink on some systems.
    const fs::path root = fs::canonical(fs::temp_directory_path());
    fs::path out;
    using R = StaticFileServer::Resolution;
    EXPECT_EQ(StaticFileServer::resolve(root, "relative", out), R::BadRequest);
    EXPECT_EQ(StaticFileServer::resolve(root, "/a//b", out), R::BadRequest);
    // Forbidden although "/a/../b" would end up inside the root: a ".." is refused for being
    // there, not for where it leads.
    EXPECT_EQ(StaticFileServer::resolve(root, "/a/../b", out), R::Forbidden);
    // The root itself exists but is a folder, and only regular files resolve.
    EXPECT_EQ(StaticFileServer::resolve(root, "/", out), R::NotFound);
    EXPECT_EQ(StaticFileServer::contentType("x.ver"), "text/plain; charset=utf-8");
    // An extension without a type of its own falls back to plain bytes.
    EXPECT_EQ(StaticFileServer::contentType("x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace vz::tools
