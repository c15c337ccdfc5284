#include "platform/content/ContentJson.h"

#include <limits>

namespace vz::platform {
namespace {

// Finds `name`; false with an error when required and absent.
const ContentJson::Json* lookup(const ContentJson::Json& obj, const char* name, bool required,
                                std::string& error, std::string_view where) {
    auto it = obj.find(name);
    if (it == obj.end()) {
        if (required) error = ContentJson::member(where, name) + ": missing";
        return nullptr;
    }
    // Points into `obj`, so it is valid only while that document lives unchanged.
    return &*it;
}

}  // namespace

// Builds the path used in messages: "files[2]" and "size" give "files[2].size", while an empty
// `where` gives plain "size".
std::string ContentJson::member(std::string_view where, const char* name) {
    return where.empty() ? std::string(name) : std::string(where) + "." + name;
}

std::optional<ContentJson::Json> ContentJson::parseObject(std::string_view text, std::string& error) {
    Json doc;
    try {
        // The text must be one complete JSON value; empty text or trailing characters throw and
        // end in the handler below.
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        error = e.what();  // the parser's own message names the byte where it stopped
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return doc;
}

std::optional<ContentJson::Json> ContentJson::parseDocument(std::string_view text, int format,
                                                            std::string& error) {
    auto doc = parseObject(text, error);
    // The order matters: `*doc` may be read only after parseObject() has returned a document.
    if (!doc || !checkFormat(*doc, format, error)) return std::nullopt;
    return doc;
}

bool ContentJson::checkFormat(const Json& obj, int expected, std::string& error) {
    int32_t format = 0;
    if (!getInt32(obj, "format", true, format, error)) return false;
    // Exact match, so a newer format is refused just like an older one.
    if (format != expected) {
        error = "format " + std::to_string(format) + " is not supported (expected " +
                std::to_string(expected) + ")";
        return false;
    }
    return true;
}

bool ContentJson::getString(const Json& obj, const char* name, bool required, std::string& out,
                            std::string& error, std::string_view where) {
    const Json* v = lookup(obj, name, required, error, where);
    if (!v) return !required;
    // An explicit null is a present member, so it fails here even when the member is optional.
    if (!v->is_string()) {
        error = member(where, name) + ": not a string";
        return false;
    }
    out = v->get_ref<const std::string&>();
    return true;
}

std::string ContentJson::shown(std::string text) {
    if (text.size() <= kMaxShownBytes) return text;
    size_t end = kMaxShownBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text + "\xE2\x80\xA6";
}

bool ContentJson::getInt64(const Json& obj, const char* name, bool required, int64_t& out, std::string& error,
                           std::string_view where) {
    const Json* v = lookup(obj, name, required, error, where);
    if (!v) return !required;
    // Unsigned comes first because is_number_integer() is true for unsigned values as well, and
    // reading 9223372036854775808 as int64_t would turn it negative. The parser stores
    // non-negative integers as unsigned, so ordinary sizes take this branch.
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            error = member(where, name) + ": out of range";
            return false;
        }
        out = static_cast<int64_t>(u);
        return true;
    }
    // A number written as 1.0 is a floating-point value to the parser and is refused, although it
    // is whole.
    if (!v->is_number_integer()) {
        error = member(where, name) + ": not an integer";
        return false;
    }
    out = v->get<int64_t>();
    return true;
}

bool ContentJson::getInt32(const Json& obj, const char* name, bool required, int32_t& out, std::string& error,
                           std::string_view where) {
    // Starts from the caller's value, so a missing optional member passes through getInt64() and
    // comes back unchanged.
    int64_t wide = out;
    if (!getInt64(obj, name, required, wide, error, where)) return false;
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
        error = member(where, name) + ": out of range";
        return false;
    }
    out = static_cast<int32_t>(wide);
    return true;
}

bool ContentJson::getStringList(const Json& obj, const char* name, bool required,
                                std::vector<std::string>& out, std::string& error, std::string_view where) {
    const Json* v = lookup(obj, name, required, error, where);
    if (!v) return !required;
    if (!v->is_array()) {
        error = member(where, name) + ": not an array";
        return false;
    }
    // Collected in a local list and moved out at the end, so a bad element leaves `out` as it was.
    std::vector<std::string> list;
    list.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i) {
        const Json& e = (*v)[i];
        if (!e.is_string()) {
            error = member(where, name) + "[" + std::to_string(i) + "]: not a string";
            return false;
        }
        list.push_back(e.get_ref<const std::string&>());
    }
    out = std::move(list);
    return true;
}

bool ContentJson::getObjectList(const Json& obj, const char* name, std::vector<const Json*>& out,
                                std::string& error, std::string_view where) {
    const Json* v = lookup(obj, name, true, error, where);
    if (!v) return false;
    if (!v->is_array()) {
        error = member(where, name) + ": not an array";
        return false;
    }
    // Unlike getStringList(), this fills `out` directly: if element 2 is not an object, the
    // pointers to elements 0 and 1 remain in it. Use the list only after a true return.
    out.clear();
    for (size_t i = 0; i < v->size(); ++i) {
        const Json& e = (*v)[i];
        if (!e.is_object()) {
            error = member(where, name) + "[" + std::to_string(i) + "]: not an object";
            return false;
        }
        out.push_back(&e);
    }
    return true;
}

}  // namespace vz::platform
