#include "scenes/SessionScript.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"
#include "scenes/SessionContext.h"
#include "scenes/SessionDump.h"
#include "scenes/SessionVerbs.h"

namespace vz::scenes {

using namespace platform;

namespace {
// Shared by all scripts, and empty until a resolver is installed; "cell" targets fail until then.
std::function<std::optional<Vec2>(int, int)> g_cellResolver;

// Splits one line at spaces and tabs. No token comes out empty: a bare one has at least one
// character and a quoted one at least its mark, which is why later code can look at a token's
// first character.
bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // Only a '#' where a token would start opens a comment; in a word such as a#b it is an
        // ordinary character.
        if (line[i] == '#') break;
        if (line[i] == '"') {
            std::string tok;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash makes the next character literal, so a quote can stand inside a
                // quoted name: "a\"b" has the text a"b.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    tok += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                tok += line[i++];
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            out.push_back("\"" + tok);  // marks a quoted token
            continue;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

}  // namespace

void SessionScript::setCellResolver(std::function<std::optional<Vec2>(int, int)> fn) {
    g_cellResolver = std::move(fn);
}

bool SessionScript::parse(const std::string& text, std::string& error) {
    commands_.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // getline removes only the newline, so with CRLF line ends the carriage return would stick
        // to the last token and spoil its check.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> tok;
        std::string why;
        if (!tokenize(line, tok, why)) {
            error = "line " + std::to_string(n) + ": " + why;
            return false;
        }
        // Blank and comment-only lines are skipped but still counted, so messages give the line
        // number in the script.
        if (tok.empty()) continue;
        ScriptCommand c{n, tok[0], {tok.begin() + 1, tok.end()}};
        const SessionVerb* verb = SessionVerbs::find(c.verb);
        // A quoted verb keeps its mark and so matches no entry in the table.
        if (!verb || !verb->fits(c.args)) {
            error = "line " + std::to_string(n) + ": " +
                    (verb ? verb->usage : "unknown command '" + SessionArgs::printable(c.verb) + "'");
            return false;
        }
        commands_.push_back(std::move(c));
    }
    return true;
}

std::optional<Vec2> SessionScript::resolve(const std::vector<std::string>& t, std::string& why) {
    if (t.empty()) {
        why = "no target";
        return std::nullopt;
    }
    const float s = RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    if (t[0] == "cell") {
        if (!g_cellResolver) {
            why = "there is no grid";
            return std::nullopt;
        }
        auto w = g_cellResolver(std::atoi(t[1].c_str()), std::atoi(t[2].c_str()));
        Camera* cam = Camera::main();
        if (!w || !cam) {
            why = "cell " + t[1] + " " + t[2] + " is not on the grid";
            return std::nullopt;
        }
        return cam->worldToScreen(*w);
    }
    if (t[0][0] == '"') {
        const std::string path = t[0].substr(1);
        Node* n = Node::findByPath(path);
        if (!n) {
            why = "no active object \"" + path + "\"";
            return std::nullopt;
        }
        if (n->ui) return RenderSystem::canvasToScreen(n->worldRect().center());
        Camera* cam = Camera::main();
        if (!cam) {
            why = "no camera for \"" + path + "\"";
            return std::nullopt;
        }
        return cam->worldToScreen(n->worldPosition().xy());
    }
    const auto comma = t[0].find(',');
    const float x = std::strtof(t[0].substr(0, comma).c_str(), nullptr);
    const float y = std::strtof(t[0].substr(comma + 1).c_str(), nullptr);
    const Vec2 canvas = Scene::canvasSize();
    if (x > canvas.x || y > canvas.y) {
        why = "point " + t[0] + " is off the canvas (" + std::to_string(std::lround(canvas.x)) + " x " +
              std::to_string(std::lround(canvas.y)) + ")";
        return std::nullopt;
    }
    return Vec2{x * s, y * s};  // canvas units from the top left: the same orientation as the screen
}

bool SessionScript::takesTouch(const std::vector<std::string>& t, std::string& why) {
    if (t.empty() || t[0].empty() || t[0][0] != '"') return true;
    const std::string path = t[0].substr(1);
    Node* n = Node::findByPath(path);
    if (!n || !n->ui) return true;
    auto* button = n->getComponent<Button>();
    if (button && !button->interactable) {
        why = "\"" + path + "\" is not interactable";
        return false;
    }
    Node* hit = RenderSystem::raycastUI(RenderSystem::canvasToScreen(n->worldRect().center()));
    for (Node* h = hit; h; h = h->parent())
        if (h == n) return true;
    // Not a button: it need not take the touch itself (its list may), but nothing else, a dialog or
    // the busy view, may lie over it.
    if (!button) {
        if (!hit) return true;
        for (Node* h = n->parent(); h; h = h->parent())
            if (h == hit) return true;
    }
    why = "\"" + path + "\" is covered by \"" + (hit ? hit->path() : std::string("nothing")) + "\"";
    return false;
}

int SessionScript::run(const std::string& dumpPath, const std::string& snapshotsDir, std::string& error) {
    SessionContext session(Engine::instance(), dumpPath, snapshotsDir);
    for (const auto& c : commands_) {
        const SessionVerb* verb = SessionVerbs::find(c.verb);  // parse let only known verbs in
        const std::string why = verb ? verb->run(session, c.args) : "unknown command '" + c.verb + "'";
        // The first command that returns a reason ends the run; later lines are not played.
        if (!why.empty()) {
            error = "line " + std::to_string(c.line) + ": " + SessionArgs::printable(why);
            // The state the failing line met is what the script's author needs to see.
            if (!dumpPath.empty()) SessionDump::write(dumpPath);
            return 2;
        }
    }
    // This final dump replaces whatever a "dump" command wrote to the same path earlier in the
    // script.
    if (!dumpPath.empty()) SessionDump::write(dumpPath);
    return 0;
}

}  // namespace vz::scenes
