#include "scenes/SessionScript.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "scenes/SessionDump.h"

namespace vz::scenes {

using namespace platform;

namespace {
std::function<std::optional<Vec2>(int, int)> g_cellResolver;

bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        if (line[i] == '"') {
            std::string tok;
            ++i;
            bool closed = false;
            while (i < line.size()) {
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

bool isNumber(const std::string& s, double* v = nullptr) {
    if (s.empty() || s[0] == '"') return false;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
    if (v) *v = d;
    return true;
}

// Consumes one target starting at args[i]; false when there is none.
bool takeTarget(const std::vector<std::string>& args, size_t& i, std::vector<std::string>& target) {
    if (i >= args.size()) return false;
    const std::string& a = args[i];
    if (a == "cell") {
        if (i + 2 >= args.size() || !isNumber(args[i + 1]) || !isNumber(args[i + 2])) return false;
        target = {args[i], args[i + 1], args[i + 2]};
        i += 3;
        return true;
    }
    if (a[0] == '"') {
        target = {a};
        ++i;
        return true;
    }
    const auto comma = a.find(',');
    if (comma == std::string::npos || !isNumber(a.substr(0, comma)) || !isNumber(a.substr(comma + 1)))
        return false;
    target = {a};
    ++i;
    return true;
}

std::vector<std::string> targetAt(const std::vector<std::string>& args, size_t& i) {
    std::vector<std::string> t;
    takeTarget(args, i, t);
    return t;
}

int optionalFinger(const std::vector<std::string>& args, size_t i) {
    return i < args.size() ? std::atoi(args[i].c_str()) : 0;
}

int framesFor(double seconds) { return std::max(0, static_cast<int>(std::lround(seconds * 60.0))); }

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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> tok;
        std::string why;
        if (!tokenize(line, tok, why)) {
            error = "line " + std::to_string(n) + ": " + why;
            return false;
        }
        if (tok.empty()) continue;
        ScriptCommand c{n, tok[0], {tok.begin() + 1, tok.end()}};
        auto fail = [&](const std::string& msg) {
            error = "line " + std::to_string(n) + ": " + msg;
            return false;
        };
        const auto& a = c.args;
        size_t i = 0;
        std::vector<std::string> t;
        if (c.verb == "wait") {
            if (a.size() != 2 || !isNumber(a[0]) || (a[1] != "frames" && a[1] != "seconds"))
                return fail("expected: wait N frames | wait S seconds");
        } else if (c.verb == "down" || c.verb == "move") {
            if (!takeTarget(a, i, t) || a.size() > i + 1 || (i < a.size() && !isNumber(a[i])))
                return fail("expected: " + c.verb + " TARGET [FINGER]");
        } else if (c.verb == "up") {
            if (a.size() > 1 || (a.size() == 1 && !isNumber(a[0]))) return fail("expected: up [FINGER]");
        } else if (c.verb == "tap") {
            if (!takeTarget(a, i, t) || i != a.size()) return fail("expected: tap TARGET");
        } else if (c.verb == "hold") {
            if (!takeTarget(a, i, t) || i + 1 != a.size() || !isNumber(a[i]))
                return fail("expected: hold TARGET SECONDS");
        } else if (c.verb == "drag") {
            std::vector<std::string> t2;
            if (!takeTarget(a, i, t) || !takeTarget(a, i, t2) || i + 1 != a.size() || !isNumber(a[i]))
                return fail("expected: drag TARGET TARGET SECONDS");
        } else if (c.verb == "swipe") {
            if (a.size() != 1 || (a[0] != "up" && a[0] != "down" && a[0] != "left" && a[0] != "right"))
                return fail("expected: swipe up|down|left|right");
        } else if (c.verb == "type") {
            if (a.size() != 1 || a[0][0] != '"') return fail("expected: type \"TEXT\"");
        } else if (c.verb == "key") {
            if (a.size() != 1) return fail("expected: key NAME");
        } else if (c.verb == "background" || c.verb == "foreground" || c.verb == "dump") {
            if (!a.empty()) return fail(c.verb + " takes no arguments");
        } else if (c.verb == "snapshot") {
            const std::string name = a.size() == 1 ? (a[0][0] == '"' ? a[0].substr(1) : a[0]) : "";
            // The name becomes a file in the snapshots folder: no path tricks.
            if (!Paths::isPlainFileName(name)) return fail("expected: snapshot NAME (a plain file name)");
        } else {
            return fail("unknown command '" + c.verb + "'");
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
    return Vec2{x * s, y * s};  // canvas units from the top left: the same orientation as the screen
}

int SessionScript::run(const std::string& dumpPath, const std::string& snapshotsDir, std::string& error) {
    Engine& engine = Engine::instance();
    Vec2 last[16] = {};
    auto frames = [&](int n) {
        for (int k = 0; k < n; ++k) engine.frame();
    };
    auto finger = [&](InputEvent::Type type, int f, Vec2 p) {
        if (f >= 0 && f < 16) last[f] = p;
        engine.inject({type, f, p, {}});
    };
    for (const auto& c : commands_) {
        const auto& a = c.args;
        std::string why;
        auto fail = [&](const std::string& msg) {
            error = "line " + std::to_string(c.line) + ": " + msg;
            return 2;
        };
        size_t i = 0;
        if (c.verb == "wait") {
            const double v = std::strtod(a[0].c_str(), nullptr);
            frames(a[1] == "frames" ? static_cast<int>(v) : framesFor(v));
        } else if (c.verb == "down" || c.verb == "move") {
            auto p = resolve(targetAt(a, i), why);
            if (!p) return fail(why);
            finger(c.verb == "down" ? InputEvent::Type::FingerDown : InputEvent::Type::FingerMove,
                   optionalFinger(a, i), *p);
            frames(1);
        } else if (c.verb == "up") {
            const int f = optionalFinger(a, 0);
            finger(InputEvent::Type::FingerUp, f, last[std::clamp(f, 0, 15)]);
            frames(1);
        } else if (c.verb == "tap") {
            auto p = resolve(targetAt(a, i), why);
            if (!p) return fail(why);
            finger(InputEvent::Type::FingerDown, 0, *p);
            frames(2);
            finger(InputEvent::Type::FingerUp, 0, *p);
            frames(1);
        } else if (c.verb == "hold") {
            auto p = resolve(targetAt(a, i), why);
            if (!p) return fail(why);
            finger(InputEvent::Type::FingerDown, 0, *p);
            frames(std::max(1, framesFor(std::strtod(a[i].c_str(), nullptr))));
            finger(InputEvent::Type::FingerUp, 0, *p);
            frames(1);
        } else if (c.verb == "drag") {
            auto p1 = resolve(targetAt(a, i), why);
            if (!p1) return fail(why);
            std::vector<std::string> t2 = targetAt(a, i);
            const double secs = std::strtod(a[i].c_str(), nullptr);
            finger(InputEvent::Type::FingerDown, 0, *p1);
            frames(30);  // held long enough to pick up (hold threshold 0.4 s)
            auto p2 = resolve(t2, why);
            if (!p2) return fail(why);
            const int n = std::max(1, framesFor(secs));
            for (int k = 1; k <= n; ++k) {
                const float u = static_cast<float>(k) / n;
                finger(InputEvent::Type::FingerMove, 0, *p1 + (*p2 - *p1) * u);
                frames(1);
            }
            frames(1);
            finger(InputEvent::Type::FingerUp, 0, *p2);
            frames(1);
        } else if (c.verb == "swipe") {
            const float s =
                RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
            const Vec2 from{RenderSystem::screenWidth() / 2.f, RenderSystem::screenHeight() / 2.f};
            Vec2 d{};
            if (a[0] == "up") d = {0, -600 * s};
            if (a[0] == "down") d = {0, 600 * s};
            if (a[0] == "left") d = {-600 * s, 0};
            if (a[0] == "right") d = {600 * s, 0};
            finger(InputEvent::Type::FingerDown, 0, from);
            frames(1);
            for (int k = 1; k <= 6; ++k) {
                finger(InputEvent::Type::FingerMove, 0, from + d * (k / 6.f));
                frames(1);
            }
            finger(InputEvent::Type::FingerUp, 0, from + d);
            frames(1);
        } else if (c.verb == "type") {
            engine.inject({InputEvent::Type::Text, 0, {}, a[0].substr(1)});
            frames(1);
        } else if (c.verb == "key") {
            engine.inject({InputEvent::Type::Key, 0, {}, a[0][0] == '"' ? a[0].substr(1) : a[0]});
            frames(1);
        } else if (c.verb == "background") {
            engine.sendToBackground();
            frames(1);
        } else if (c.verb == "foreground") {
            engine.returnFromBackground();
            frames(1);
        } else if (c.verb == "snapshot") {
            const std::string name = a[0][0] == '"' ? a[0].substr(1) : a[0];
            std::error_code ec;
            std::filesystem::create_directories(snapshotsDir, ec);
            if (!engine.savePng(Paths::join(snapshotsDir, name + ".png")))
                return fail("cannot write snapshot " + name);
        } else if (c.verb == "dump") {
            if (!dumpPath.empty()) SessionDump::write(dumpPath);
        }
    }
    if (!dumpPath.empty()) SessionDump::write(dumpPath);
    return 0;
}

}  // namespace vz::scenes
