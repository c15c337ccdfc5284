/*
 * Keeps reminders in memory and mirrors them to a JSON file after each change. initialise()
 * replaces the list with what the file holds, schedule() and cancelAll() edit it, and takeDue()
 * hands over what has come due and moves repeating entries on. show() is separate: it touches no
 * stored state and runs the desktop's notifier for one reminder. Call initialise() before the
 * editing methods, since each save overwrites the whole file.
 */
#include "platform/services/LocalNotifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/Log.h"

extern char** environ;

namespace vz::platform {
namespace {

const char* kTag = "LocalNotifications: ";

// notify-send on the PATH, or empty.
std::string notifier() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry would otherwise give "/notify-send" in the root directory.
        if (dir.empty()) continue;
        const std::string candidate = dir + "/notify-send";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

LocalNotifications::LocalNotifications(std::string file, Clock clock)
    : file_(std::move(file)), clock_(std::move(clock)) {}

int64_t LocalNotifications::now() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool LocalNotifications::initialise() {
    pending_.clear();
    std::ifstream in(file_, std::ios::binary);
    // A file that does not exist is a normal first run and counts as success with an empty list;
    // one that exists but will not open is a failure.
    if (!in) return !std::filesystem::exists(file_);
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns parse exceptions off, so bad JSON comes back as a discarded value.
    const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("pending") || !doc["pending"].is_array()) {
        Log::warning(std::string(kTag) + file_ + " is unreadable; its reminders are dropped");
        return false;
    }
    for (const auto& e : doc["pending"]) {
        // is_object() must come first, since value() throws on anything else. A missing key yields
        // null, which fails its type check, so one bad entry is skipped and the rest still load.
        const bool ok = e.is_object() && e.value("title", nlohmann::json()).is_string() &&
                        e.value("body", nlohmann::json()).is_string() &&
                        e.value("dueAt", nlohmann::json()).is_number_integer() &&
                        e.value("repeatEvery", nlohmann::json()).is_number_integer();
        if (!ok) {
            Log::warning(std::string(kTag) + "an unreadable reminder in " + file_ + " is dropped");
            continue;
        }
        pending_.push_back({e["title"].get<std::string>(), e["body"].get<std::string>(),
                            e["dueAt"].get<int64_t>(),
                            std::max<int64_t>(0, e["repeatEvery"].get<int64_t>())});
    }
    return true;
}

void LocalNotifications::cancelAll() {
    pending_.clear();
    save();
}

void LocalNotifications::schedule(const std::string& title, const std::string& body, int64_t delaySeconds,
                                  int64_t repeatEvery) {
    // A negative delay is due at once and a negative period means once, which keeps the division
    // in takeDue() to positive periods.
    pending_.push_back(
        {title, body, now() + std::max<int64_t>(0, delaySeconds), std::max<int64_t>(0, repeatEvery)});
    save();
}

std::vector<LocalNotifications::Notification> LocalNotifications::takeDue() {
    const int64_t t = now();
    std::vector<Notification> due, left;
    for (Notification& n : pending_) {
        if (n.dueAt > t) {
            left.push_back(n);
            continue;
        }
        // Copied before dueAt moves, so the caller sees the time it was due. A repeating reminder
        // that missed several periods is returned once.
        due.push_back(n);
        if (n.repeatEvery > 0) {
            // The next time after now, however long the app was away.
            n.dueAt += ((t - n.dueAt) / n.repeatEvery + 1) * n.repeatEvery;
            left.push_back(n);
        }
    }
    // With nothing due the list is unchanged, so frequent calls write no file.
    if (!due.empty()) {
        pending_ = std::move(left);
        save();
    }
    return due;
}

bool LocalNotifications::show(const Notification& n) {
    Log::info(std::string(kTag) + "reminder: " + n.title + (n.body.empty() ? "" : " — " + n.body));
    const std::string exe = notifier();
    if (exe.empty()) return false;
    // The texts go as separate arguments of a process started directly: no shell reads them.
    std::string path = exe, flag = "--app-name", appName = "Vesmira", title = n.title, body = n.body;
    // argv needs writable char pointers, hence the local copies above, and must end with a null.
    char* argv[] = {path.data(), flag.data(), appName.data(), title.data(), body.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // Blocks the caller until the notifier exits; its exit status decides the result.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LocalNotifications::save() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Notification& n : pending_)
        list.push_back(
            {{"title", n.title}, {"body", n.body}, {"dueAt", n.dueAt}, {"repeatEvery", n.repeatEvery}});
    // Written beside the real file and then renamed over it, so a failed write leaves the previous
    // list intact. The inner scope closes the stream before the rename.
    const std::string temp = file_ + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << nlohmann::json{{"format", 1}, {"pending", list}}.dump(2);
        if (!out.flush()) {
            Log::warning(std::string(kTag) + "cannot write " + temp);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file_, ec);
    if (ec) Log::warning(std::string(kTag) + "cannot replace " + file_ + ": " + ec.message());
}

}  // namespace vz::platform
