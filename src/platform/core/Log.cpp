/*
 * Turns each message into one tagged line, echoes it to stderr and appends it to a bounded
 * in-memory list. One mutex guards the list and the echo switch, so lines from several threads
 * come out whole and in the same order in both places. Readers get copies, which stay valid while
 * other threads keep logging.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace vz::platform {
namespace {
std::mutex g_mutex;
std::vector<std::string> g_lines;
bool g_echo = true;
constexpr size_t kMaxKept = 20000;  // a long session must not grow without bound
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    const char* tag = level == LogLevel::Info ? "I" : level == LogLevel::Warning ? "W" : "E";
    std::string line = std::string(tag) + ": " + std::string(text);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_echo) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // At 20000 kept lines the oldest 5000 go in one batch, because erasing from the front of a
    // vector shifts all the rest. The remaining lines move down by 5000 indexes.
    if (g_lines.size() >= kMaxKept) {
        g_lines.erase(g_lines.begin(), g_lines.begin() + kMaxKept / 4);
    }
    g_lines.push_back(std::move(line));
}

std::vector<std::string> Log::lines() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

std::vector<std::string> Log::linesSince(size_t from) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (from >= g_lines.size()) return {};
    return {g_lines.begin() + static_cast<std::ptrdiff_t>(from), g_lines.end()};
}

size_t Log::lineCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines.size();
}

void Log::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
}

void Log::setEcho(bool echo) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_echo = echo;
}

}  // namespace vz::platform
