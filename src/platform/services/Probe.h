#pragma once
// Questions from outside the running app answered with text: a browser page's tests ask for the
// session dump or where a named button is, then touch it for real. The app installs the answers;
// the browser build exports `vz_probe` to the page. Main thread only.
#include <functional>
#include <string>

namespace vz::platform {

class Probe {
public:
    using Handler = std::function<std::string(const std::string& question)>;
    static void setHandler(Handler handler);
    // The installed handler's answer, or "error: no probe" when none is installed.
    static std::string ask(const std::string& question);
};

}  // namespace vz::platform
