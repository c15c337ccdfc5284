#pragma once
// SHA-256 of a file, as lower-case hex (OpenSSL EVP).
#include <filesystem>
#include <optional>
#include <string>

namespace vz::tools {

class FileDigest {
public:
    static std::optional<std::string> sha256Hex(const std::filesystem::path& file);
};

}  // namespace vz::tools
