// The content server, running for real on 127.0.0.1: files, ranges, types, and every way of
// asking for something outside its folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "content/StaticFileServer.h"

namespace vz::tools {
namespace {

namespace fs = std::filesystem;

class StaticFileServing : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("vz-serve-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        root_ = base_ / "root";
        fs::create_directories(root_ / "remote" / "packs" / "p");
        write(root_ / "remote" / "catalog.json", "{\"format\":1}");
        write(root_ / "remote" / "android.ver", "0.1.0\n");
        write(root_ / "remote" / "android.update", "");
        write(root_ / "remote" / "p_preview.mp3", std::string(1000, 'm'));
        write(root_ / "remote" / "packs" / "p" / "a.ogg", digits(5000));
        write(root_ / "remote" / "packs" / "p" / "t.png", "png");
        write(root_ / ".stamp", "hidden");
        write(base_ / "secret.txt", "outside");
        fs::create_symlink(base_ / "secret.txt", root_ / "remote" / "escape.txt");
        fs::create_symlink(root_ / "remote" / "catalog.json", root_ / "remote" / "alias.json");
        server_ = std::make_unique<StaticFileServer>(root_);
        port_ = server_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_url_encode(false);  // send the paths exactly as written here
        // The server is listening once bind() returned; wait for its accept loop all the same.
        for (int i = 0; i < 200 && !client_->Get("/remote/android.ver"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        fs::remove_all(base_);
    }
    static void write(const fs::path& f, const std::string& text) {
        std::ofstream(f, std::ios::binary) << text;
    }
    static std::string digits(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
        return s;
    }
    int status(const std::string& path) {
        auto res = client_->Get(path.c_str());
        return res ? res->status : -1;
    }

    fs::path base_, root_;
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
    auto head = client_->Head("/remote/packs/p/a.ogg");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "5000");
    EXPECT_TRUE(head->body.empty());
}

TEST_F(StaticFileServing, ServesByteRanges) {
    const std::string all = digits(5000);
    auto res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->body, all.substr(10, 10));
    EXPECT_EQ(res->get_header_value("Content-Range"), "bytes 10-19/5000");
    EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes");

    res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=4990-"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->body, all.substr(4990));

    res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=-7"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->body, all.substr(4993));

    res = client_->Get("/remote/packs/p/a.ogg", {{"Range", "bytes=9000-9100"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 416);
}

TEST_F(StaticFileServing, MissingFilesAndFoldersAreNotFound) {
    for (const char* path : {"/remote/nothing.json", "/", "/remote", "/remote/", "/remote/packs/p/",
                             "/.stamp", "/remote/packs/./p/a.ogg", "/remote/%2estamp"}) {
        EXPECT_EQ(status(path), 404) << path;
    }
    auto res = client_->Get("/remote/packs/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("a.ogg"), std::string::npos);  // no listing
}

TEST_F(StaticFileServing, NothingOutsideTheFolderIsServed) {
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
        EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
        EXPECT_EQ(res->body.find("root:"), std::string::npos) << path;
    }
    EXPECT_EQ(status("/../secret.txt"), 403);
    EXPECT_EQ(status("/%2e%2e/secret.txt"), 403);
    EXPECT_EQ(status("//etc/passwd"), 400);
    EXPECT_EQ(status("/remote/escape.txt"), 403);
}

TEST(StaticFileServer, ResolvesOnlyRegularFilesInsideTheRoot) {
    const fs::path root = fs::canonical(fs::temp_directory_path());
    fs::path out;
    using R = StaticFileServer::Resolution;
    EXPECT_EQ(StaticFileServer::resolve(root, "relative", out), R::BadRequest);
    EXPECT_EQ(StaticFileServer::resolve(root, "/a//b", out), R::BadRequest);
    EXPECT_EQ(StaticFileServer::resolve(root, "/a/../b", out), R::Forbidden);
    EXPECT_EQ(StaticFileServer::resolve(root, "/", out), R::NotFound);
    EXPECT_EQ(StaticFileServer::contentType("x.ver"), "text/plain; charset=utf-8");
    EXPECT_EQ(StaticFileServer::contentType("x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace vz::tools
