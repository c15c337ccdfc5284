#pragma once
// SDL's text input behind the text focus: installed by the engine while a window is open.
#include "platform/ui/TextInputBackend.h"

namespace vz::platform {

class SdlTextInput : public TextInputBackend {
public:
    void start() override;
    void stop() override;
    void setCaretRect(const Rect& screenPx) override;
};

}  // namespace vz::platform
