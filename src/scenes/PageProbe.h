#pragma once
// The app's answers to Probe questions (a browser page's tests): "dump" gives the session dump
// (docs/headless-sessions.md), "where TARGET" the screen pixels of a session target (a "name
// path", "cell C R" or X,Y) and whether a finger put there now would press it. "http get URL
// [cap=BYTES] [rate=BYTES/SECONDS] [unknown=SECONDS]" starts a text request through the app's
// own HTTP client with those limits and answers its id; "http poll ID" tells how it ended (once
// it has), "http cancel ID" cancels it: the browser's HTTP backend tested where it runs.
#include <string>

namespace vz::scenes {

class PageProbe {
public:
    static void install();
    static std::string answer(const std::string& question);
};

}  // namespace vz::scenes
