// The page's way to ask the app (Probe): Module._vz_probe(question) -> a malloc'd C string the
// caller frees.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/services/Probe.h"

extern "C" EMSCRIPTEN_KEEPALIVE char* vz_probe(const char* question) {
    const std::string answer = vz::platform::Probe::ask(question ? question : "");
    char* out = static_cast<char*>(std::malloc(answer.size() + 1));
    if (out) std::memcpy(out, answer.c_str(), answer.size() + 1);
    return out;
}
