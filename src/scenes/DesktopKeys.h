#pragma once
// The keyboard on a desktop: Space plays or pauses, L switches the loop, Home moves the play
// position to the start, Ctrl+Z undoes and Ctrl+Shift+Z or Ctrl+Y redoes (as their buttons do),
// Escape closes the topmost popup (with its own Cancel, Close, Later or OK
// button, so the popup's flow runs as on a tap). A key acts only where a finger could: the
// control is shown, no popup covers it and the screen is not busy. Keys reach it when no text
// field takes them. Main thread only.
#include <string>

namespace vz::scenes {

class DesktopKeys {
public:
    // True when the key did something.
    static bool handle(const std::string& key);
    static bool handles(const std::string& key);
    // The keys, for messages: "Space, L, Home, Escape".
    static std::string keyList();
};

}  // namespace vz::scenes
