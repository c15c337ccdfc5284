#pragma once
// The app's microphone: the installed backend behind a small static front (device list, start
// and end of a capture into a looping ring, position, permission and headset queries). Until a
// backend is installed there is no microphone. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/mic/MicBackend.h"
#include "platform/mic/MicRing.h"

namespace vz::platform {

class Microphone {
public:
    // Installs `backend` (null: no microphone); a capture running on the old one is ended.
    static void setBackend(std::unique_ptr<MicBackend> backend);
    static MicBackend& backend();

    static std::vector<std::string> devices();
    // Starts capturing `device` into a looping ring of `seconds` at `frequency`; null when it
    // cannot (logged).
    static std::shared_ptr<MicRing> start(const std::string& device, int seconds, int frequency);
    static void end(const std::string& device);
    static bool isRecording(const std::string& device);
    // Write position of the running capture within its ring; 0 when none runs.
    static int getPosition(const std::string& device);

    static bool hasUserAuthorizedPermission();
    static void requestUserPermission();
    static bool isHeadsetConnected();
};

}  // namespace vz::platform
