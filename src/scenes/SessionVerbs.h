#pragma once
// The table of headless-session commands, by verb. To add one: an entry in the table in
// SessionVerbs.cpp (verb, usage, argument check, run), and a row in docs/headless-sessions.md.
#include <map>
#include <string>

#include "scenes/SessionVerb.h"

namespace vz::scenes {

class SessionVerbs {
public:
    // The command of `verb`, or null when there is none.
    static const SessionVerb* find(const std::string& verb);
    static const std::map<std::string, SessionVerb>& all();
};

}  // namespace vz::scenes
