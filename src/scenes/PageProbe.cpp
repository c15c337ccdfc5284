#include "scenes/PageProbe.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/net/HttpClient.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Probe.h"
#include "scenes/SessionArgs.h"
#include "scenes/SessionDump.h"
#include "scenes/SessionScript.h"

namespace vz::scenes {

using namespace platform;

namespace {

std::map<int, std::unique_ptr<HttpRequest>>& requests() {
    static std::map<int, std::unique_ptr<HttpRequest>> live;
    return live;
}

std::string http(const std::string& args) {
    std::istringstream in(args);
    std::string verb;
    in >> verb;
    auto error = [](const std::string& why) { return nlohmann::json{{"error", why}}.dump(); };
    if (verb == "get") {
        std::string url, opt;
        if (!(in >> url)) return error("http get needs a URL");
        HttpOptions options;
        while (in >> opt) {
            const size_t eq = opt.find('=');
            const std::string key = opt.substr(0, eq),
                              value = eq == std::string::npos ? "" : opt.substr(eq + 1);
            try {
                if (key == "cap") {
                    options.maxTextBytes = std::stoll(value);
                } else if (key == "rate") {
                    const size_t slash = value.find('/');
                    if (slash == std::string::npos) return error("rate=BYTES/SECONDS");
                    options.minBytesPerSec = std::stoll(value.substr(0, slash));
                    options.rateWindowSec = std::stod(value.substr(slash + 1));
                } else if (key == "unknown") {
                    options.unknownSizeTimeoutSec = std::stod(value);
                } else {
                    return error("unknown option " + opt);
                }
            } catch (const std::exception&) {
                return error("bad option " + opt);
            }
        }
        static int next = 1;
        const int id = next++;
        requests()[id] = HttpClient(options).getText(url);
        return nlohmann::json{{"id", id}}.dump();
    }
    int id = 0;
    if (!(in >> id)) return error("http " + verb + " needs an id");
    auto it = requests().find(id);
    if (it == requests().end()) return error("no request " + std::to_string(id));
    HttpRequest& r = *it->second;
    if (verb == "cancel") {
        r.cancel();
        return nlohmann::json{{"ok", true}}.dump();
    }
    if (verb != "poll") return error("unknown http verb " + verb);
    if (!r.isDone()) return nlohmann::json{{"done", false}, {"bytes", r.bytesReceived()}}.dump();
    const HttpResponse& res = r.response();
    nlohmann::json j{{"done", true},
                     {"outcome", toString(res.outcome)},
                     {"status", res.statusCode},
                     {"bytes", res.bytesReceived},
                     {"text", r.text()},
                     {"error", res.error}};
    requests().erase(it);
    return j.dump();
}

}  // namespace

void PageProbe::install() { Probe::setHandler(&PageProbe::answer); }

std::string PageProbe::answer(const std::string& question) {
    if (question == "dump") return SessionDump::build().dump();
    if (question.rfind("http ", 0) == 0) return http(question.substr(5));
    if (question.rfind("where ", 0) == 0) {
        // Read as the target of a one-line script, so it is written exactly as in a session.
        SessionScript script;
        std::string error;
        if (!script.parse("tap " + question.substr(6), error) || script.commands().empty())
            return nlohmann::json{{"error", error}}.dump();
        const auto& args = script.commands().front().args;
        size_t i = 0;
        const SessionArgList target = SessionArgs::targetAt(args, i);
        std::string why;
        const auto at = SessionScript::resolve(target, why);
        if (!at) return nlohmann::json{{"error", why}}.dump();
        std::string notTouchable;
        const bool touchable = SessionScript::takesTouch(target, notTouchable);
        return nlohmann::json{{"x", at->x},
                              {"y", at->y},
                              {"touchable", touchable},
                              {"screen", {RenderSystem::screenWidth(), RenderSystem::screenHeight()}}}
            .dump();
    }
    return nlohmann::json{{"error", "unknown question: " + question}}.dump();
}

}  // namespace vz::scenes
