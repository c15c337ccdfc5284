#pragma once
// One headless-session command: what its arguments must look like (checked when the script is
// parsed, so a bad line fails before the app starts) and what it does when its line runs.
#include <functional>
#include <string>

#include "scenes/SessionArgs.h"

namespace vz::scenes {

class SessionContext;

struct SessionVerb {
    // The parse error when the arguments do not fit, e.g. "expected: tap TARGET".
    std::string usage;
    // The arguments fit.
    std::function<bool(const SessionArgList& args)> fits;
    // Runs the command: empty, or why it failed (the script then stops with exit code 2).
    std::function<std::string(SessionContext& session, const SessionArgList& args)> run;
};

}  // namespace vz::scenes
