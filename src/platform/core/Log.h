#pragma once
// Platform log: lines go to stderr and are kept in memory so a headless session can dump them.
// Thread-safe (workers log too); never call it from the audio callback.
#include <string>
#include <string_view>
#include <vector>

namespace vz::platform {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // Every line written so far, as "I: text" / "W: text" / "E: text".
    static std::vector<std::string> lines();
    // Lines written at or after index `from` (for tests that look at what one step logged).
    static std::vector<std::string> linesSince(size_t from);
    static size_t lineCount();
    static void clear();
    // Stops echoing to stderr (tests that log a lot on purpose); lines are still kept.
    static void setEcho(bool echo);
};

}  // namespace vz::platform
