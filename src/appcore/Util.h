#pragma once
// Shared helpers: log prefixes, file names, loop-length rounding, storage root, localisation,
// sharing, and the content-update and version checks. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/Routine.h"

namespace vz {

class Util {
public:
    // Carriage return and line feed: texts are split into lines at each of them.
    static const std::string newLineSeparators;

    // "#TKMARK: {class}#{method}()" at information level. Use VZ_DEBUG_MARK() inside a method.
    static void DebugMark(const std::string& className, const std::string& methodName);
    static void DebugLog(const std::string& logString);
    static void DebugLogError(const std::string& logString);

    // `fileName` with every character the platform forbids in file names (NUL and "/")
    // replaced by `replacement`.
    static std::string SanitizeFileName(const std::string& fileName, const std::string& replacement);
    // Seconds rounded to 3 decimals, halves to the even neighbour.
    static float roundAudioLength(float length);
    // The first existing shared-storage folder on a phone; empty elsewhere.
    static std::string GetAndroidInternalFilesDir();
    // The first of `candidates` that is an existing folder, or "".
    static std::string firstExistingFolder(const std::vector<std::string>& candidates);
    static std::string localizeOrSrc(const std::string& src);
    // Hands the file to the platform's share facility as "audio/mpeg".
    static void share(const std::string& filePath);
    // Splits at every CR and every LF; empty lines kept.
    static std::vector<std::string> splitLines(const std::string& text);

    // Update checks against the content server.
    static constexpr const char* REMOTE_VER_KEY = "versionAvailable";
    static constexpr const char* LAST_UPDATE_CHECK_AT_KEY = "updateCheckAt";
    static constexpr const char* LAST_UPDATE_PROPOSAL_AT_KEY = "updateProposalAt";
    static constexpr const char* UPDATE_PROPOSALS_COUNT_KEY = "updateProposalsCount";

    static bool shouldCheckUpdates();
    static platform::Routine CheckUpdateRoutine(std::string remote_url);
    static platform::Routine CheckContentUpdateRoutine(std::string remote_url, std::string platformName);
    static platform::Routine CheckNewVersionAvailabilityRoutine(std::string remote_url,
                                                                std::string platformName);
    static bool updateIsAvailable();
    static bool shouldShowUpdateProposal();
    static void incrementUpdateProposals();

    // Local date and time as text ("2026-12-24 21:05:09"), and back (0 when unreadable); names
    // of files the user sees. Not for stored dates: the local clock moves with the time zone.
    static std::string formatLocalDateTime(long long epochSeconds);
    static long long parseLocalDateTime(const std::string& text);
    // Dates kept in the preferences: ISO 8601 in UTC ("2026-12-24T21:05:09Z"), read back strictly
    // (nothing when the text is anything else).
    static std::string formatStoredDateTime(long long epochSeconds);
    static std::optional<long long> parseStoredDateTime(const std::string& text);
    // Seconds since the epoch; tests may move the clock.
    static long long now();
    static void setClockOffsetForTests(long long seconds);
    // Versions compared part by part as numbers (1.3 > 1.2.10, 1.0 == 1.0.0): negative when `a`
    // is older, 0 when equal, positive when newer; nothing when either is not a version (parts of
    // digits between single points).
    static std::optional<int> compareVersions(const std::string& a, const std::string& b);
};

}  // namespace vz

#define VZ_DEBUG_MARK(cls) ::vz::Util::DebugMark(cls, __func__)
