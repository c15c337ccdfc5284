#pragma once
// `vesmira render`: renders the stored composition of a pack to an MP3 file without a window.
// The real app comes up headless on the given data directory, opens the pack the way a tap on
// its card does (downloading its content into the cache if needed), and runs the export's own
// render path on the grid the composition was restored to, with the offline mix unpaced. A
// progress bar goes to a terminal's stderr, a one-line summary to stdout.
//
// Exit codes: 0 done, 1 failure (the message names the cause), 2 usage.
#include <string>
#include <vector>

namespace vz::scenes {

class RenderCommand {
public:
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    static const char* usageText();
    // `args`: the words after "render".
    static int run(const std::vector<std::string>& args);
};

}  // namespace vz::scenes
