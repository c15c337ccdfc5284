#pragma once
// The argument forms of headless-session commands. The tokenizer marks a quoted argument with a
// leading '"' (kept as one token, without its quotes); a target is "X,Y", a quoted name path or
// "cell C R" (three tokens).
#include <string>
#include <vector>

namespace vz::scenes {

using SessionArgList = std::vector<std::string>;

class SessionArgs {
public:
    static bool isQuoted(const std::string& token) { return !token.empty() && token[0] == '"'; }
    // The token's text: a quoted one without its mark.
    static std::string text(const std::string& token) { return isQuoted(token) ? token.substr(1) : token; }
    // A finite number written out whole (not quoted); its value in `v`.
    static bool isNumber(const std::string& s, double* v = nullptr);
    // Plain decimal digits, at most `max` (so that it always fits an int); its value in `v`.
    static bool isCount(const std::string& s, int max, int* v = nullptr);
    // Plain decimal digits with at most one '.', no sign, exponent or hex; at most `max`.
    static bool isDuration(const std::string& s, double max, double* v = nullptr);
    // Waits, holds and drags last at most an hour of frames; a grid cell index is below this.
    static constexpr int kMaxFrames = 60 * 3600;
    static constexpr double kMaxSeconds = 3600;
    static constexpr int kMaxCell = 100000;
    static constexpr int kMaxFinger = 15;
    // No canvas reaches this far (canvas units).
    static constexpr double kMaxCoordinate = 100000;
    // `text` with every byte outside printable ASCII written as \xNN, for messages.
    static std::string printable(const std::string& text);
    // Consumes one target starting at args[i]; false when there is none.
    static bool takeTarget(const SessionArgList& args, size_t& i, SessionArgList& target);
    // The target at args[i] (consumed), or none.
    static SessionArgList targetAt(const SessionArgList& args, size_t& i);
    // The finger number at args[i] (checked with isCount), 0 when absent.
    static int optionalFinger(const SessionArgList& args, size_t i);
    // Seconds as 1/60 s frames, rounded.
    static int framesFor(double seconds);
};

}  // namespace vz::scenes
