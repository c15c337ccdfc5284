#include "scenes/SessionArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vz::scenes {

bool SessionArgs::isNumber(const std::string& s, double* v) {
    if (s.empty() || isQuoted(s)) return false;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use, so "12px" leaves `end` short of the end.
    // "inf" and "nan" are read whole and are turned away by isfinite.
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
    if (v) *v = d;
    return true;
}

bool SessionArgs::isCount(const std::string& s, int max, int* v) {
    if (s.empty() || s.size() > 9) return false;  // nine digits always fit an int
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > max) return false;
    if (v) *v = n;
    return true;
}

bool SessionArgs::isDuration(const std::string& s, double max, double* v) {
    if (s.empty() || s.size() > 16) return false;
    bool dot = false, digit = false;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    // A lone "." gets through the loop, while ".5" and "5." are accepted.
    if (!digit) return false;
    const double d = std::strtod(s.c_str(), nullptr);
    if (!(d <= max)) return false;
    if (v) *v = d;
    return true;
}

std::string SessionArgs::printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool SessionArgs::takeTarget(const SessionArgList& args, size_t& i, SessionArgList& target) {
    if (i >= args.size()) return false;
    const std::string& a = args[i];
    if (a == "cell") {
        if (i + 2 >= args.size() || !isCount(args[i + 1], kMaxCell) || !isCount(args[i + 2], kMaxCell))
            return false;
        target = {args[i], args[i + 1], args[i + 2]};
        i += 3;
        return true;
    }
    if (isQuoted(a)) {
        target = {a};
        ++i;
        return true;
    }
    // A point: two plain decimals, as the canvas is measured from its top left (no sign,
    // exponent or hex; how far the canvas reaches is checked when the point is used).
    const auto comma = a.find(',');
    if (comma == std::string::npos || !isDuration(a.substr(0, comma), kMaxCoordinate) ||
        !isDuration(a.substr(comma + 1), kMaxCoordinate))
        return false;
    target = {a};
    ++i;
    return true;
}

SessionArgList SessionArgs::targetAt(const SessionArgList& args, size_t& i) {
    SessionArgList t;
    takeTarget(args, i, t);
    return t;
}

int SessionArgs::optionalFinger(const SessionArgList& args, size_t i) {
    int f = 0;
    return i < args.size() && isCount(args[i], kMaxFinger, &f) ? f : 0;
}

int SessionArgs::framesFor(double seconds) {
    // 0.5 s gives 30 frames, 0.01 s (0.6 of a frame) gives 1, and 0.008 s (0.48) gives 0.
    return std::max(0, static_cast<int>(std::lround(seconds * 60.0)));
}

}  // namespace vz::scenes
