#pragma once
// Rules for the relative paths that catalog.json, manifests and pack.json carry. Such a path is
// only ever a key or the tail of a URL; no file is opened by it.
#include <string>
#include <string_view>

namespace vz::platform {

class ContentPaths {
public:
    // Non-empty, '/'-separated, not absolute, no backslash, no "." / ".." / empty segment,
    // no control character.
    static bool isSafeRelative(std::string_view path);
    // "packs/a/manifest.json" -> "packs/a/" ("" for a bare name).
    static std::string folderOf(std::string_view path);
    // base (ending in '/') + relative, percent-encoding what is not URL-safe in the relative part.
    static std::string url(std::string_view base, std::string_view relative);
};

}  // namespace vz::platform
