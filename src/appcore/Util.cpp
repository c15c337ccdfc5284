#include "appcore/Util.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "appcore/ContentUpdateStore.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Share.h"

namespace vz {
namespace {
// Seconds that now() adds to the system clock; 0 outside tests.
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
        // An empty replacement drops the character; with "_" the name "a/b" becomes "a_b".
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
    // Halves go to the even neighbour: 0.0625 scales to 62.5 and gives 0.062, while 0.1875 scales
    // to 187.5 and gives 0.188.
    double r = std::nearbyint(scaled);  // default rounding mode: to nearest, ties to even
    return static_cast<float>(r / 1000.0);
}

std::string Util::firstExistingFolder(const std::vector<std::string>& candidates) {
    std::error_code ec;
    // With the error code overload a folder that cannot be examined counts as absent and the
    // search goes on, instead of an exception ending it.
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

std::vector<std::string> Util::splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        // CR and LF each end a line, so "a\r\nb" gives "a", "" and "b". Callers must expect the
        // empty entry between them.
        if (newLineSeparators.find(c) != std::string::npos) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Pushed even when empty: empty text gives one empty line, and a trailing separator adds one.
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

long long Util::parseLocalDateTime(const std::string& text) {
    std::tm tm{};
    if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return 0;
    // A negative value makes mktime work out itself whether summer time applied on that date; the
    // 0 left by the initialiser would claim standard time.
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

std::string Util::formatStoredDateTime(long long epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<long long> Util::parseStoredDateTime(const std::string& text) {
    // 20 is the length of the canonical form, such as "2026-12-24T21:05:09Z".
    if (text.size() != 20) return std::nullopt;
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    if (!end || *end) return std::nullopt;
    // timegm reads the fields as UTC and normalises them: 31 February 2026 becomes 3 March, so the
    // text formatted back differs and is refused.
    const long long t = static_cast<long long>(timegm(&tm));
    // strptime lets through days like 31 February and single digits; only the canonical text counts.
    if (formatStoredDateTime(t) != text) return std::nullopt;
    return t;
}

namespace {

std::optional<std::vector<long long>> versionParts(const std::string& version) {
    std::vector<long long> parts;
    std::string cur;
    // Runs one step past the end, so the last part is closed just as if a point followed it.
    for (size_t i = 0; i <= version.size(); ++i) {
        if (i == version.size() || version[i] == '.') {
            // Empty parts refuse "", "1." and "1..2". The limit of 9 digits keeps stoll within
            // range, so it cannot throw.
            if (cur.empty() || cur.size() > 9) return std::nullopt;
            parts.push_back(std::stoll(cur));
            cur.clear();
        } else if (version[i] >= '0' && version[i] <= '9') {
            cur += version[i];
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

// True when `at` (a stored date) is absent or a day or more ago. An unreadable date counts as due,
// so a check or a proposal runs again rather than never.
bool dayPassedSince(const char* key) {
    const std::string at = Prefs::getString(key, "");
    if (at.empty()) return true;
    const auto t = Util::parseStoredDateTime(at);
    if (!t) {
        Log::warning(std::string("update check: the stored date of ") + key + " is unreadable (" + at +
                     "), counted as due");
        return true;
    }
    // 86400 is the number of seconds in a day; exactly one day later already counts as due.
    return *t + 86400 <= Util::now();
}

}  // namespace

std::optional<int> Util::compareVersions(const std::string& a, const std::string& b) {
    const auto pa = versionParts(a), pb = versionParts(b);
    if (!pa || !pb) return std::nullopt;
    for (size_t i = 0; i < std::max(pa->size(), pb->size()); ++i) {
        // A missing part counts as 0, so 1.0 equals 1.0.0. For 1.3 against 1.2.10 the second parts
        // decide, 3 over 2, and the 10 is never looked at.
        const long long x = i < pa->size() ? (*pa)[i] : 0, y = i < pb->size() ? (*pb)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool Util::shouldCheckUpdates() { return dayPassedSince(LAST_UPDATE_CHECK_AT_KEY); }

// The address is taken by value because the coroutine outlives the call: a reference to a caller's
// temporary would dangle after the first suspension.
platform::Routine Util::CheckUpdateRoutine(std::string remote_url) {
    const std::string platformName = "android";
    // The pointer is tested again on each frame, since the store may appear, or go, while this
    // waits.
    while (!ContentUpdateStore::I || !ContentUpdateStore::I->contentUpdateReady())
        co_await platform::NextFrame{};
    co_await CheckContentUpdateRoutine(remote_url, platformName);
    co_await CheckNewVersionAvailabilityRoutine(remote_url, platformName);
}

platform::Routine Util::CheckContentUpdateRoutine(std::string remote_url, std::string platformName) {
    if (!ContentUpdateStore::I || ContentUpdateStore::I->isContentExist()) co_return;
    platform::HttpClient http;
    auto req = http.getText(remote_url + platformName + ".update");
    while (!req->isDone()) co_await platform::NextFrame{};
    if (!req->outcome()) co_return;
    // The store may have gone while the request ran (end of the run): nothing to mark then.
    ContentUpdateStore* store = ContentUpdateStore::I;
    if (!store) co_return;
    const std::string version = store->appVersionName();
    for (auto& line : splitLines(req->text()))
        if (line == version) store->setContentExist();
}

platform::Routine Util::CheckNewVersionAvailabilityRoutine(std::string remote_url, std::string platformName) {
    platform::HttpClient http;
    auto req = http.getText(remote_url + platformName + ".ver");
    while (!req->isDone()) co_await platform::NextFrame{};
    // Only a whole answer is a version: a refused (oversized) body is no answer at all.
    if (!req->outcome()) co_return;
    std::string body = req->text();
    const auto first = body.find_first_not_of(" \t\r\n\f\v");
    const auto last = body.find_last_not_of(" \t\r\n\f\v");
    body = first == std::string::npos ? "" : body.substr(first, last - first + 1);
    Prefs::setString(REMOTE_VER_KEY, body);
    Prefs::setString(LAST_UPDATE_CHECK_AT_KEY, formatStoredDateTime(now()));
    Prefs::save();
}

bool Util::updateIsAvailable() {
    const std::string stored = Prefs::getString(REMOTE_VER_KEY, "");
    if (stored.empty()) return false;
    const std::string running =
        ContentUpdateStore::I ? ContentUpdateStore::I->appVersionName() : VZ_VERSION_NAME;
    const auto order = compareVersions(running, stored);
    if (!order) {
        Log::warning("update check: cannot compare the version \"" + stored + "\" with the running \"" +
                     running + "\"; no update proposed");
        return false;
    }
    // Only a strictly older running version counts: 1.2.10 against a stored 1.3 gives -1 and true,
    // equal versions give false.
    return *order < 0;
}

bool Util::shouldShowUpdateProposal() {
    if (!updateIsAvailable()) return false;
    // The first proposal does not look at the count.
    if (Prefs::getString(LAST_UPDATE_PROPOSAL_AT_KEY, "").empty()) return true;
    // Later proposals need both a day's pause and a count below 3. With incrementUpdateProposals
    // called once per proposal, the third is shown at count 2 and none follows at 3.
    return dayPassedSince(LAST_UPDATE_PROPOSAL_AT_KEY) && Prefs::getInt(UPDATE_PROPOSALS_COUNT_KEY, 0) < 3;
}

void Util::incrementUpdateProposals() {
    // The date and the count change together, because shouldShowUpdateProposal reads both.
    Prefs::setString(LAST_UPDATE_PROPOSAL_AT_KEY, formatStoredDateTime(now()));
    Prefs::setInt(UPDATE_PROPOSALS_COUNT_KEY, Prefs::getInt(UPDATE_PROPOSALS_COUNT_KEY, 0) + 1);
    Prefs::save();
}

}  // namespace vz
