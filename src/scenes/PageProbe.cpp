#include "scenes/PageProbe.h"

#include <nlohmann/json.hpp>

#include "platform/render/RenderSystem.h"
#include "platform/services/Probe.h"
#include "scenes/SessionArgs.h"
#include "scenes/SessionDump.h"
#include "scenes/SessionScript.h"

namespace vz::scenes {

using namespace platform;

void PageProbe::install() { Probe::setHandler(&PageProbe::answer); }

std::string PageProbe::answer(const std::string& question) {
    if (question == "dump") return SessionDump::build().dump();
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
