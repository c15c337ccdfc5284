#pragma once
// Checked reads from the JSON documents of the content server. Every getter says what was wrong
// in `error` ("groups[2].mark: not a string") and returns false; nothing throws past here.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::platform {

class ContentJson {
public:
    using Json = nlohmann::json;

    // The document must be a JSON object.
    static std::optional<Json> parseObject(std::string_view text, std::string& error);
    // parseObject, then checkFormat.
    static std::optional<Json> parseDocument(std::string_view text, int format, std::string& error);
    // "format" must be present and equal `expected`.
    static bool checkFormat(const Json& obj, int expected, std::string& error);

    // A missing optional member leaves `out` as it is.
    static bool getString(const Json& obj, const char* name, bool required, std::string& out,
                          std::string& error, std::string_view where = "");
    static bool getInt32(const Json& obj, const char* name, bool required, int32_t& out, std::string& error,
                         std::string_view where = "");
    static bool getInt64(const Json& obj, const char* name, bool required, int64_t& out, std::string& error,
                         std::string_view where = "");
    static bool getStringList(const Json& obj, const char* name, bool required, std::vector<std::string>& out,
                              std::string& error, std::string_view where = "");
    // `required` array of objects; `out` points into `obj`.
    static bool getObjectList(const Json& obj, const char* name, std::vector<const Json*>& out,
                              std::string& error, std::string_view where = "");

    static std::string member(std::string_view where, const char* name);

    // A text the app shows (a group's name or mark) keeps at most this many bytes of what the
    // server sent, cut on a code point and ended in "…": an overlong one costs nothing to draw.
    static constexpr size_t kMaxShownBytes = 240;
    static std::string shown(std::string text);
};

}  // namespace vz::platform
