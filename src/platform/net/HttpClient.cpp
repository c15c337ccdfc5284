/*
 * Builds an HttpRequest of the fitting kind for each call, and its constructor starts the
 * transfer. Each request copies the options, so a later setOptions() leaves running transfers
 * alone.
 */
#include "platform/net/HttpClient.h"

namespace vz::platform {

std::unique_ptr<HttpRequest> HttpClient::getText(const std::string& url) const {
    return std::make_unique<HttpRequest>(options_, HttpRequest::Kind::Text, url, "", nullptr);
}

std::unique_ptr<HttpRequest> HttpClient::downloadToFile(const std::string& url,
                                                        const std::string& filePath) const {
    return std::make_unique<HttpRequest>(options_, HttpRequest::Kind::File, url, filePath, nullptr);
}

std::unique_ptr<HttpRequest> HttpClient::stream(const std::string& url,
                                                HttpRequest::StreamConsumer consumer) const {
    return std::make_unique<HttpRequest>(options_, HttpRequest::Kind::Stream, url, "", std::move(consumer));
}

std::unique_ptr<HttpRequest> HttpClient::checkReachable(const std::string& url) const {
    // The limit goes on a copy, for this probe only: by default 10 seconds in all, where 0 would
    // set no overall limit.
    HttpOptions o = options_;
    o.totalTimeoutSec = o.connectTimeoutSec;  // a reachability probe must not hang
    return std::make_unique<HttpRequest>(o, HttpRequest::Kind::Head, url, "", nullptr);
}

}  // namespace vz::platform
