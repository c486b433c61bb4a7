/*
 * Turns base32 keys into bytes and back, and derives time-based codes from the bytes. Checking a
 * typed code decodes the key, then computes the code for each of three neighbouring steps and
 * compares them as text.
 */
#include "testing/server/totp.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace velmorin::testing::totp {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

} // namespace

std::optional<std::string> base32Decoded(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Skipped wherever they stand, so a key written in spaced groups decodes too.
        if (c == '=' || c == ' ') {
            continue;
        }
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const std::size_t value = alphabet.find(upper);
        if (value == std::string_view::npos) {
            return std::nullopt;
        }
        buffer = (buffer << 5) | static_cast<uint32_t>(value);
        bits += 5;
        // "MY" gives 12 and 24, so the buffer is 408 with 10 bits; 408 >> 2 is 102, the letter
        // "f". The 2 bits left at the end are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

std::string base32Encoded(std::string_view bytes) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : bytes) {
        buffer = (buffer << 8) | static_cast<uint8_t>(c);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.push_back(alphabet[(buffer >> bits) & 31]);
        }
    }
    // The last bits are filled up with zeros on the right: "f" gives "M" and leaves 3 bits, which
    // become 24, "Y".
    if (bits > 0) {
        out.push_back(alphabet[(buffer << (5 - bits)) & 31]);
    }
    return out;
}

std::string code(std::string_view key, int64_t unixSeconds, int length) {
    const auto counter = static_cast<uint64_t>(unixSeconds / step);
    std::array<unsigned char, 8> message{};
    // The counter goes in big-endian: at 59 seconds it is 1, and only the last byte is set.
    for (int i = 0; i < 8; ++i) {
        message[static_cast<std::size_t>(7 - i)] = static_cast<unsigned char>((counter >> (8 * i)) & 0xff);
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int size = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), mac.data(),
         &size);
    // The offset is at most 15, so the four bytes read end by index 18 of the 20-byte MAC. Masking
    // the top bit keeps the number to 31 bits.
    const unsigned offset = mac[size - 1] & 0x0f;
    const uint32_t truncated =
        ((mac[offset] & 0x7fU) << 24) | (mac[offset + 1] << 16) | (mac[offset + 2] << 8) | mac[offset + 3];
    // The power must fit 32 bits, so `length` may be 1 to 9.
    uint32_t modulus = 1;
    for (int i = 0; i < length; ++i) {
        modulus *= 10;
    }
    std::string out = std::to_string(truncated % modulus);
    return std::string(static_cast<std::size_t>(length) - out.size(), '0') + out;
}

bool accepts(std::string_view base32Key, const std::string& typed, int64_t unixSeconds) {
    const std::optional<std::string> key = base32Decoded(base32Key);
    if (!key) {
        return false;
    }
    // At 59 seconds this tries steps 1, 0 and 2.
    for (const int64_t drift : {0, -1, 1}) {
        if (code(*key, unixSeconds + drift * step) == typed) {
            return true;
        }
    }
    return false;
}

} // namespace velmorin::testing::totp
