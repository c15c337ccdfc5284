#pragma once
// Application constants.
#include <cstddef>
#include <string>

namespace orlenti::Vesmira {

struct Constants {
    static constexpr const char* MENU_NAME = "Vesmira/";
    static constexpr const char* RATE_KEY = "RATED_AT";
    static constexpr float SCALE_ON_DRAG_FACTOR = 1.07f;
    static constexpr int TRACK_MAX_ROW = 14;
    static constexpr int TRACK_ROWS_COUNT = 15;
    static constexpr int TRACK_MAX_COL = 148;
    static constexpr int TRACK_COLS_COUNT = 149;
    static constexpr int CHANNELS_NUMBER = 2;
    static constexpr int FREQUENCY = 44100;
    static constexpr int MIN_PATTERNS_COUNT_IN_COMPISITION_TO_ACCESS_REVIEW = 10;
    // Code points of a track name, typed or shown.
    static constexpr size_t TRACK_NAME_MAX_LENGTH = 60;
    static constexpr const char* TAG_VOICE = "VOICE";
    static constexpr const char* TOS_ACCEPTED_KEY = "TOS_ACCEPTED";
    static constexpr const char* WELCOME_DIALOG_WAS_SHOWED_KEY = "WDWS";
    // The content server base URL (path ends in "remote/"): a setting of the shipped config,
    // set when the configuration is loaded and overridable for one run.
    static std::string REMOTE_URL_PREFIX;
};

}  // namespace orlenti::Vesmira
