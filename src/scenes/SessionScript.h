#pragma once
// Headless sessions: a text script of one command per line drives the real app frame by frame
// (see docs/headless-sessions.md).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vz::scenes {

struct ScriptCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;  // quoted arguments are kept as one, without quotes
};

class SessionScript {
public:
    // Parses `text`; on a syntax error returns false with "line N: message" in `error`.
    bool parse(const std::string& text, std::string& error);
    const std::vector<ScriptCommand>& commands() const { return commands_; }

    // Runs the parsed script on the launched engine; exit code 0, or 2 with `error` set.
    int run(const std::string& dumpPath, const std::string& snapshotsDir, std::string& error);

    // Screen pixels of a target ("X,Y" canvas units from the top left, "name path", or
    // "cell C R"); none when it cannot be found now.
    static std::optional<platform::Vec2> resolve(const std::vector<std::string>& target, std::string& why);
    // Whether a finger put on a found target now would reach it: a named button must be
    // interactable and the topmost thing at its centre (not under a busy screen, a popup or a
    // view fading in); any other named object must have nothing but itself, its children or
    // what holds it at its centre. Points and grid cells count as soon as they are found.
    static bool takesTouch(const std::vector<std::string>& target, std::string& why);
    // Grid cells -> world positions, installed by the editor scene.
    static void setCellResolver(std::function<std::optional<platform::Vec2>(int col, int row)> fn);

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace vz::scenes
