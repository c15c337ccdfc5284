#pragma once
// SHA-256 (FIPS 180-4), fed piece by piece (a download is hashed as it arrives). Our own code, so
// the browser build needs no libcrypto; checked against OpenSSL's in the tests.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vz::platform {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    // Lower-case hex of the digest; the hasher is spent afterwards.
    std::string finishHex();

    static std::string hex(std::span<const uint8_t> bytes);
    static std::string hex(std::string_view bytes);
    // Of a whole file, read in pieces; none when it cannot be read to its end.
    static std::optional<std::string> fileHex(const std::filesystem::path& file);
    // 64 hex digits, either case.
    static bool isHexDigest(std::string_view text);

private:
    void compress(const uint8_t* block);

    uint32_t state_[8];
    uint8_t block_[64];
    size_t blockUsed_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace vz::platform
