#pragma once
// `vesmira-content serve`: the content folder over HTTP (cpp-httplib), the way a plain static web
// server would serve it. GET and HEAD of regular files only; byte ranges; no directory listing;
// every request path must resolve, symlinks included, to a file inside the root. Other methods
// get 405 before any body is read. Connections are bounded in time (GuardedHttpServer), so slow
// or idle clients cannot hold the server.
// A file with a gzipped twin beside it ("x.wasm.gz", at least as new as "x.wasm") is sent as that
// twin with Content-Encoding: gzip to clients that accept gzip. Every file carries an ETag and
// Last-Modified; a client that names the current one gets 304, so a browser revalidates what it
// cached instead of downloading it again, and never keeps a rebuilt file stale.
#include <filesystem>
#include <memory>
#include <string>

#include "content/GuardedHttpServer.h"

namespace vz::tools {

class StaticFileServer {
public:
    enum class Resolution { Ok, NotFound, Forbidden, BadRequest };

    explicit StaticFileServer(std::filesystem::path root, GuardedHttpServer::Limits limits = {});
    ~StaticFileServer();
    StaticFileServer(const StaticFileServer&) = delete;
    StaticFileServer& operator=(const StaticFileServer&) = delete;

    // Binds `host`:`port` (0: any free port). Returns the bound port, or -1 (logged).
    int bind(const std::string& host, int port);
    // Serves until stop(); call after bind().
    bool run();
    // Safe from any thread.
    void stop();
    // "http://127.0.0.1:8080/" once bound.
    std::string url() const;
    // Request lines to stdout ("GET /remote/catalog.json 200").
    void setAccessLog(bool on) { accessLog_ = on; }
    // Responses for paths under `prefix` ("/web/") carry the cross-origin isolation headers a page
    // needs for WebAssembly threads (SharedArrayBuffer). Call before bind().
    void setIsolatedFolder(std::string prefix) { isolated_ = std::move(prefix); }

    // Maps a decoded request path ("/remote/x.ogg") to a regular file under `canonicalRoot`.
    static Resolution resolve(const std::filesystem::path& canonicalRoot, const std::string& requestPath,
                              std::filesystem::path& file);
    static std::string contentType(const std::filesystem::path& file);
    // Whether an Accept-Encoding header value admits gzip (a q of 0 refuses it).
    static bool acceptsGzip(const std::string& acceptEncoding);
    // Whether an If-None-Match header value names `etag` (weak comparison; "*" names any).
    static bool etagMatches(const std::string& ifNoneMatch, const std::string& etag);

private:
    std::filesystem::path root_;
    std::unique_ptr<GuardedHttpServer> server_;
    std::string host_;
    int port_ = -1;
    bool accessLog_ = false;
    std::string isolated_;
};

}  // namespace vz::tools
