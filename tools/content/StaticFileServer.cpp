#include "content/StaticFileServer.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "content/GuardedHttpServer.h"
#include "platform/core/Log.h"

namespace vz::tools {

namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}

void plain(httplib::Response& res, int status, const char* text) {
    res.status = status;
    res.set_content(std::string(text) + "\n", "text/plain; charset=utf-8");
}

// cpp-httplib 0.11 hands the requested range to the content provider as it came, so a range past
// the end would be promised in full and then cut off. Ranges are made to fit the file here, as
// RFC 9110 asks: a last byte past the end means the end, a suffix longer than the file means all
// of it, a first byte past the end cannot be satisfied (false). Several ranges get the whole file.
// The request is httplib's own mutable object, handed to handlers as const.
bool clampRanges(const httplib::Request& req, long long size) {
    auto& ranges = const_cast<httplib::Request&>(req).ranges;
    if (ranges.size() > 1) ranges.clear();
    if (ranges.empty()) return true;
    auto [first, last] = ranges[0];
    if (first < 0) {
        if (last <= 0 || size == 0) return false;
        first = std::max(0LL, size - static_cast<long long>(last));
        last = size - 1;
    } else {
        if (first >= size) return false;
        if (last < 0 || last >= size) last = size - 1;
        if (last < first) return false;
    }
    ranges[0] = {first, last};
    return true;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The comma-separated members of a header value, trimmed, empty ones left out.
std::vector<std::string> members(const std::string& value) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= value.size()) {
        size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        std::string m = trim(value.substr(at, end - at));
        if (!m.empty()) out.push_back(std::move(m));
        at = end + 1;
    }
    return out;
}

// What a validator is made of: the file's size and modification time to the nanosecond.
struct Stamp {
    long long size = -1;
    time_t seconds = 0;
    long nanos = 0;
};

bool stampOf(const fs::path& file, Stamp& out) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    out.size = static_cast<long long>(st.st_size);
    out.seconds = st.st_mtim.tv_sec;
    out.nanos = st.st_mtim.tv_nsec;
    return true;
}

bool notOlder(const Stamp& a, const Stamp& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanos >= b.nanos;
}

std::string httpDate(time_t t) {
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

bool parseHttpDate(const std::string& text, time_t& out) {
    struct tm tm {};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') return false;
    out = timegm(&tm);
    return true;
}

}  // namespace

StaticFileServer::StaticFileServer(fs::path root, GuardedHttpServer::Limits limits)
    : root_(std::move(root)), server_(std::make_unique<GuardedHttpServer>(limits)) {}

StaticFileServer::~StaticFileServer() = default;

StaticFileServer::Resolution StaticFileServer::resolve(const fs::path& canonicalRoot,
                                                       const std::string& requestPath, fs::path& file) {
    if (requestPath.empty() || requestPath[0] != '/') return Resolution::BadRequest;
    if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos)
        return Resolution::BadRequest;
    fs::path candidate = canonicalRoot;
    size_t at = 1;
    while (at <= requestPath.size()) {
        size_t end = requestPath.find('/', at);
        if (end == std::string::npos) end = requestPath.size();
        const std::string segment = requestPath.substr(at, end - at);
        if (segment == "..") return Resolution::Forbidden;
        if (segment.empty()) {
            // "/" itself or a trailing slash names a folder: never listed.
            if (end == requestPath.size()) return Resolution::NotFound;
            return Resolution::BadRequest;  // "//": an absolute path in disguise
        }
        // Hidden files ("." and dot-files such as the build marker) are not content.
        if (segment[0] == '.') return Resolution::NotFound;
        candidate /= segment;
        at = end + 1;
    }
    std::error_code ec;
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) return Resolution::NotFound;
    if (!inside(canonicalRoot, real)) return Resolution::Forbidden;  // a symlink out of the root
    if (!fs::is_regular_file(real, ec)) return Resolution::NotFound;
    file = real;
    return Resolution::Ok;
}

std::string StaticFileServer::contentType(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".ogg") return "audio/ogg";
    if (ext == ".wav") return "audio/wav";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".update" || ext == ".ver" || ext == ".txt" || ext == ".md")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

bool StaticFileServer::acceptsGzip(const std::string& acceptEncoding) {
    int gzip = -1, any = -1;  // -1: not named, 0: refused, 1: accepted
    for (const std::string& m : members(acceptEncoding)) {
        const size_t semi = m.find(';');
        const std::string coding = lower(trim(m.substr(0, semi)));
        bool accepted = true;
        if (semi != std::string::npos) {
            std::string param = lower(trim(m.substr(semi + 1)));
            param.erase(std::remove_if(param.begin(), param.end(),
                                       [](unsigned char c) { return std::isspace(c) != 0; }),
                        param.end());
            if (param.rfind("q=", 0) == 0) accepted = std::strtod(param.c_str() + 2, nullptr) > 0.0;
        }
        if (coding == "gzip" || coding == "x-gzip") gzip = accepted ? 1 : 0;
        if (coding == "*") any = accepted ? 1 : 0;
    }
    return gzip >= 0 ? gzip == 1 : any == 1;
}

bool StaticFileServer::etagMatches(const std::string& ifNoneMatch, const std::string& etag) {
    auto opaque = [](std::string tag) { return tag.rfind("W/", 0) == 0 ? tag.substr(2) : tag; };
    for (const std::string& m : members(ifNoneMatch)) {
        if (m == "*" || opaque(m) == opaque(etag)) return true;
    }
    return false;
}

int StaticFileServer::bind(const std::string& host, int port) {
    std::error_code ec;
    const fs::path root = fs::canonical(root_, ec);
    if (ec || !fs::is_directory(root)) {
        vz::platform::Log::error("serve: " + root_.string() + " is not a folder");
        return -1;
    }
    // No request here carries a body.
    server_->set_payload_max_length(64 * 1024);
    auto handler = [this, root](const httplib::Request& req, httplib::Response& res) {
        fs::path file;
        switch (resolve(root, req.path, file)) {
            case Resolution::BadRequest:
                return plain(res, 400, "bad request");
            case Resolution::Forbidden:
                return plain(res, 403, "forbidden");
            case Resolution::NotFound:
                return plain(res, 404, "not found");
            case Resolution::Ok:
                break;
        }
        Stamp stamp;
        if (!stampOf(file, stamp)) return plain(res, 404, "not found");
        // The gzipped twin, when there is a current one beside the file.
        fs::path body = file;
        std::string encoding;
        std::error_code twinError;
        fs::path twin = file;
        twin += ".gz";
        const fs::path realTwin = fs::canonical(twin, twinError);
        Stamp twinStamp;
        const bool hasTwin = !twinError && inside(root, realTwin) &&
                             fs::is_regular_file(realTwin, twinError) && stampOf(realTwin, twinStamp) &&
                             notOlder(twinStamp, stamp);
        // A range counts bytes of the file itself: ranged requests get it as it is.
        if (hasTwin && req.ranges.empty() && acceptsGzip(req.get_header_value("Accept-Encoding"))) {
            body = realTwin;
            encoding = "gzip";
        }
        const Stamp& sent = encoding.empty() ? stamp : twinStamp;
        char tag[96];
        std::snprintf(tag, sizeof tag, "\"%llx-%lx-%llx%s\"", static_cast<long long>(sent.seconds),
                      sent.nanos, sent.size, encoding.empty() ? "" : "-gz");
        const std::string etag = tag;
        res.set_header("ETag", etag);
        res.set_header("Last-Modified", httpDate(stamp.seconds));
        // Cached copies are kept but always revalidated: a rebuilt app is never served stale.
        res.set_header("Cache-Control", "no-cache");
        if (hasTwin) res.set_header("Vary", "Accept-Encoding");
        if (!isolated_.empty() && req.path.rfind(isolated_, 0) == 0) {
            res.set_header("Cross-Origin-Opener-Policy", "same-origin");
            res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
            res.set_header("Cross-Origin-Resource-Policy", "same-origin");
        }
        bool unchanged = false;
        if (req.has_header("If-None-Match")) {
            unchanged = etagMatches(req.get_header_value("If-None-Match"), etag);
        } else if (time_t since = 0; req.has_header("If-Modified-Since") &&
                                     parseHttpDate(req.get_header_value("If-Modified-Since"), since)) {
            unchanged = stamp.seconds <= since;
        }
        if (unchanged) {
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = 304;
            return;
        }
        const auto size = static_cast<uintmax_t>(sent.size);
        auto in = std::make_shared<std::ifstream>(body, std::ios::binary);
        if (!*in) return plain(res, 404, "not found");
        if (!clampRanges(req, static_cast<long long>(size))) {
            // httplib would cut this reply's own body to the range and add a second Content-Range.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return plain(res, 416, "range not satisfiable");
        }
        res.set_header("Accept-Ranges", "bytes");
        if (!encoding.empty()) res.set_header("Content-Encoding", encoding);
        if (size == 0) {
            // httplib sends a provider of no bytes without any length.
            res.set_content(std::string(), contentType(file));
            return;
        }
        res.set_content_provider(static_cast<size_t>(size), contentType(file),
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buf[64 * 1024];
                                     in->clear();
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     const size_t n = std::min(length, sizeof buf);
                                     in->read(buf, static_cast<std::streamsize>(n));
                                     const auto got = in->gcount();
                                     if (got <= 0) return false;
                                     return sink.write(buf, static_cast<size_t>(got));
                                 });
    };
    server_->Get(".*", handler);
    // Anything but GET and HEAD is refused before its body is read; the body is never read, so
    // the connection ends with the reply.
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET" || req.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Allow", "GET, HEAD");
        res.set_header("Connection", "close");
        GuardedHttpServer::closeAfterResponse();
        plain(res, 405, "method not allowed");
        return httplib::Server::HandlerResponse::Handled;
    });
    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (accessLog_) std::printf("%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        if (accessLog_) std::fflush(stdout);
    });
    port_ = server_->bindTo(host, port);
    if (port_ < 0) {
        vz::platform::Log::error("serve: cannot bind " + host + ":" + std::to_string(port));
        return -1;
    }
    host_ = host;
    return port_;
}

bool StaticFileServer::run() { return port_ >= 0 && server_->listen_after_bind(); }

void StaticFileServer::stop() { server_->halt(); }

std::string StaticFileServer::url() const {
    const bool v6 = host_.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + "/";
}

}  // namespace vz::tools
