/*
 * Wraps an EVP digest context that the constructor readies and the destructor frees, so bytes go
 * through update in as many pieces as the caller likes before finishHex closes the digest. The
 * static hex and fileHex helpers run that same sequence on a local hasher.
 */
#include "platform/content/Sha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

namespace vz::platform {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Sha256::update(const void* data, size_t size) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size);
}

std::string Sha256::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), digest, &len);
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string Sha256::hex(std::span<const uint8_t> bytes) {
    Sha256 h;
    h.update(bytes.data(), bytes.size());
    return h.finishHex();
}

std::string Sha256::hex(std::string_view bytes) {
    Sha256 h;
    h.update(bytes.data(), bytes.size());
    return h.finishHex();
}

std::optional<std::string> Sha256::fileHex(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 h;
    std::vector<char> buf(1 << 16);
    // A 70000-byte file takes two rounds: 65536 bytes, then 4464. The short second read already
    // puts the stream in a failed state, so gcount decides what is hashed, and the loop then ends
    // by itself.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) h.update(buf.data(), static_cast<size_t>(got));
    }
    // Reaching the end of the file also stops the loop; bad() is what marks a real read error, and
    // a digest of half a file must not be returned.
    if (in.bad()) return std::nullopt;
    return h.finishHex();
}

bool Sha256::isHexDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!ok) return false;
    }
    return true;
}

}  // namespace vz::platform
