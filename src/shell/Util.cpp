/*
 * Holds app-wide helpers for logging, text, time and folders, and the update checks built on them.
 * CheckUpdateRoutine waits for the database, then fetches two small text files in turn: one may
 * mark the content as existing, the other stores the remote version in Prefs. updateIsAvailable
 * and shouldShowUpdateProposal later decide from those stored values without touching the network.
 * Times are stored as local date text and compared as epoch seconds.
 */
#include "shell/Util.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include "persistence/ContentUpdate.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Share.h"

namespace vz {
namespace {
// Seconds added to the system clock by now(), so tests can move time for the once-a-day rules.
long long g_clockOffset = 0;
}

using platform::Log;
using platform::Prefs;

const std::string Util::newLineSeparators = std::string("\r\n");

void Util::DebugMark(const std::string& className, const std::string& methodName) {
    Log::info("#TKMARK: " + className + "#" + methodName + "()");
}
void Util::DebugLog(const std::string& logString) { Log::info("#TKLOG: " + logString); }
void Util::DebugLogError(const std::string& logString) { Log::error("#TKERR: " + logString); }

std::string Util::SanitizeFileName(const std::string& fileName, const std::string& replacement) {
    std::string out;
    out.reserve(fileName.size());
    for (char c : fileName) {
        // Works byte by byte, yet UTF-8 names stay intact, because neither value occurs inside a
        // multibyte sequence. An empty replacement simply drops the character.
        if (c == '/' || c == '\0')
            out += replacement;
        else
            out += c;
    }
    return out;
}

float Util::roundAudioLength(float length) {
    // Through double, like the decimal rounding of the original: 1.23456 -> 1.235, halves to even.
    const double scaled = static_cast<double>(length) * 1000.0;
    // A tie such as 1.0625 becomes 1062.5, then 1062, and so 1.062.
    double r = std::nearbyint(scaled);  // default rounding mode: to nearest, ties to even
    return static_cast<float>(r / 1000.0);
}

std::string Util::firstExistingFolder(const std::vector<std::string>& candidates) {
    // With an error code, is_directory returns false for a missing or unreadable candidate instead
    // of throwing, so the search goes on to the next.
    std::error_code ec;
    for (auto& c : candidates)
        if (std::filesystem::is_directory(c, ec)) return c;
    return "";
}

std::string Util::GetAndroidInternalFilesDir() {
#ifdef __ANDROID__
    return firstExistingFolder({"/storage/emulated/0", "/sdcard", "/mnt/sdcard", "/storage/sdcard0",
                                "/storage/sdcard1", "/storage"});
#else
    return "";
#endif
}

std::string Util::localizeOrSrc(const std::string& src) { return platform::Localization::textOr(src); }

void Util::share(const std::string& filePath) { platform::Share::shareFile(filePath, "audio/mpeg"); }

// Each separator character ends a line by itself: "a\r\nb" gives "a", "" and "b". Empty text gives
// one empty line.
std::vector<std::string> Util::splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (newLineSeparators.find(c) != std::string::npos) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

long long Util::now() { return static_cast<long long>(std::time(nullptr)) + g_clockOffset; }
void Util::setClockOffsetForTests(long long seconds) { g_clockOffset = seconds; }

std::string Util::formatLocalDateTime(long long epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Reverses formatLocalDateTime. Unreadable text gives 0, which the once-a-day checks treat as long
// ago.
long long Util::parseLocalDateTime(const std::string& text) {
    std::tm tm{};
    if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return 0;
    // The text does not say whether daylight saving applied, so mktime is told to work it out.
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// Joins the digits into one number, so "1.2.3" becomes 123. On false, out is left untouched.
bool Util::versionNumber(const std::string& version, long long& out) {
    std::string digits;
    for (char c : version) {
        if (c == '.') continue;
        if (c < '0' || c > '9') return false;
        digits += c;
    }
    // The nine-digit cap keeps stoll from throwing on a number out of range.
    if (digits.empty() || digits.size() > 9) return false;
    out = std::stoll(digits);
    return true;
}

// True when no check has been recorded or the last one is at least 86400 seconds, one day, old.
bool Util::shouldCheckUpdates() {
    const std::string at = Prefs::getString(LAST_UPDATE_CHECK_AT_KEY, "");
    if (at.empty()) return true;
    const long long t = parseLocalDateTime(at);
    // An unreadable date counts as long ago, so the check runs again rather than never.
    return t == 0 || t + 86400 <= now();
}

// The URL is taken by value because the coroutine frame needs its own copy across suspensions. The
// wait has no time limit.
platform::Routine Util::CheckUpdateRoutine(std::string remote_url) {
    const std::string platformName = "android";
    while (!DBSingleton::I || !DBSingleton::I->initialized) co_await platform::NextFrame{};
    co_await CheckContentUpdateRoutine(remote_url, platformName);
    co_await CheckNewVersionAvailabilityRoutine(remote_url, platformName);
}

// Once the content is marked as existing, nothing is fetched. A failed request changes nothing, so
// the next run tries again.
platform::Routine Util::CheckContentUpdateRoutine(std::string remote_url, std::string platformName) {
    if (orm::ContentUpdate::isContentExist()) co_return;
    platform::HttpClient http;
    auto req = http.getText(remote_url + platformName + ".update");
    while (!req->isDone()) co_await platform::NextFrame{};
    if (req->isNetworkError() || req->isHttpError()) co_return;
    const std::string version = orm::ContentUpdate::appVersionName();
    for (auto& line : splitLines(req->text()))
        if (line == version) orm::ContentUpdate::setContentExist();
}

platform::Routine Util::CheckNewVersionAvailabilityRoutine(std::string remote_url, std::string platformName) {
    platform::HttpClient http;
    auto req = http.getText(remote_url + platformName + ".ver");
    while (!req->isDone()) co_await platform::NextFrame{};
    if (req->isNetworkError() || req->isHttpError()) co_return;
    std::string body = req->text();
    const auto first = body.find_first_not_of(" \t\r\n\f\v");
    const auto last = body.find_last_not_of(" \t\r\n\f\v");
    // "  1.2\n" has its first kept character at 2 and its last at 4, giving "1.2". A blank body is
    // stored as empty, which updateIsAvailable reads as no update.
    body = first == std::string::npos ? "" : body.substr(first, last - first + 1);
    Prefs::setString(REMOTE_VER_KEY, body);
    // Reached only after a successful request, so a failed check does not use up the day.
    Prefs::setString(LAST_UPDATE_CHECK_AT_KEY, formatLocalDateTime(now()));
    Prefs::save();
}

bool Util::updateIsAvailable() {
    const std::string stored = Prefs::getString(REMOTE_VER_KEY, "");
    if (stored.empty()) return false;
    long long remote = 0, running = 0;
    // A version text with other characters cannot be compared: no update is proposed.
    if (!versionNumber(stored, remote) || !versionNumber(orm::ContentUpdate::appVersionName(), running))
        return false;
    // Equal versions do not count as an update.
    return running < remote;
}

// Only reads the stored state; the limits advance when incrementUpdateProposals is called. With no
// recorded proposal the answer is yes without looking at the count.
bool Util::shouldShowUpdateProposal() {
    if (!updateIsAvailable()) return false;
    const std::string at = Prefs::getString(LAST_UPDATE_PROPOSAL_AT_KEY, "");
    if (at.empty()) return true;
    const long long t = parseLocalDateTime(at);
    // Later proposals need a full day since the last one and a count below 3, so a third recorded
    // proposal ends them.
    return (t == 0 || t + 86400 <= now()) && Prefs::getInt(UPDATE_PROPOSALS_COUNT_KEY, 0) < 3;
}

void Util::incrementUpdateProposals() {
    Prefs::setString(LAST_UPDATE_PROPOSAL_AT_KEY, formatLocalDateTime(now()));
    Prefs::setInt(UPDATE_PROPOSALS_COUNT_KEY, Prefs::getInt(UPDATE_PROPOSALS_COUNT_KEY, 0) + 1);
    Prefs::save();
}

}  // namespace vz
