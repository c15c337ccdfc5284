// The browser's record permission for SdlMicBackend: the page (shell.js) keeps the answer the
// browser last gave ("granted", "denied", "prompt"); asking opens the browser's own prompt.
#include <emscripten/emscripten.h>

#include "platform/mic/sdl/SdlMicBackend.h"

namespace vz::platform {
namespace {
// clang-format off
EM_JS(int, vzMicGranted, (), {
    return (window.vesmira && window.vesmira.mic === 'granted') ? 1 : 0;
});
EM_JS(void, vzAskMic, (), {
    if (window.vesmira && window.vesmira.askMic) window.vesmira.askMic();
});
// clang-format on
}  // namespace

bool SdlMicBackend::hasRecordPermission() const { return vzMicGranted() != 0; }

void SdlMicBackend::requestRecordPermission() { vzAskMic(); }

}  // namespace vz::platform
