#include "scenes/SessionArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vz::scenes {

bool SessionArgs::isNumber(const std::string& s, double* v) {
    if (s.empty() || isQuoted(s)) return false;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
    if (v) *v = d;
    return true;
}

bool SessionArgs::takeTarget(const SessionArgList& args, size_t& i, SessionArgList& target) {
    if (i >= args.size()) return false;
    const std::string& a = args[i];
    if (a == "cell") {
        if (i + 2 >= args.size() || !isNumber(args[i + 1]) || !isNumber(args[i + 2])) return false;
        target = {args[i], args[i + 1], args[i + 2]};
        i += 3;
        return true;
    }
    if (isQuoted(a)) {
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

SessionArgList SessionArgs::targetAt(const SessionArgList& args, size_t& i) {
    SessionArgList t;
    takeTarget(args, i, t);
    return t;
}

int SessionArgs::optionalFinger(const SessionArgList& args, size_t i) {
    return i < args.size() ? std::atoi(args[i].c_str()) : 0;
}

int SessionArgs::framesFor(double seconds) {
    return std::max(0, static_cast<int>(std::lround(seconds * 60.0)));
}

}  // namespace vz::scenes
