// Our SHA-256 (the browser build has no libcrypto) against OpenSSL's on the same inputs.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "platform/content/Sha256.h"

namespace vz::platform {
namespace {

std::string opensslHex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256::hex(std::string_view("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // An empty file reads into an empty vector, whose data() is null.
    EXPECT_EQ(Sha256::hex(std::span<const uint8_t>(std::vector<uint8_t>{})),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hex(std::string_view("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Lengths around the block and the padding edges, each fed whole and in uneven pieces.
TEST(Sha256Test, SameAsOpenSslWholeAndInPieces) {
    const size_t lengths[] = {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65536, 1 << 20};
    for (size_t n : lengths) {
        const std::string bytes = randomBytes(n, static_cast<unsigned>(n));
        const std::string want = opensslHex(bytes);
        EXPECT_EQ(Sha256::hex(std::string_view(bytes)), want) << n << " bytes whole";
        Sha256 pieces;
        std::mt19937 rng(7);
        for (size_t at = 0; at < n;) {
            const size_t take = std::min<size_t>(n - at, 1 + rng() % 97);
            pieces.update(bytes.data() + at, take);
            at += take;
        }
        EXPECT_EQ(pieces.finishHex(), want) << n << " bytes in pieces";
    }
}

}  // namespace
}  // namespace vz::platform
