/*
 * Converts between bytes and padded base64 text. Both directions rest on one alphabet string:
 * encoding indexes it directly, and decoding looks characters up in a reverse table built from it
 * at compile time. The decoder gathers six bits per character and gives up with nullopt on input
 * the encoder could not have written.
 */
#include "crypto/encoding/base64.hpp"

#include <array>

namespace velmorin::crypto {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t notInAlphabet = -1;

constexpr std::array<int8_t, 256> makeValues() {
    std::array<int8_t, 256> values{};
    values.fill(notInAlphabet);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    }
    return values;
}

constexpr std::array<int8_t, 256> values = makeValues();

int valueOf(char c) {
    // The cast keeps characters above 0x7f from becoming negative indexes where char is signed.
    return values[static_cast<uint8_t>(c)];
}

} // namespace

std::string base64Encode(ByteView bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += alphabet[group >> 6 & 63];
        out += alphabet[group & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        // A missing second byte counts as zero, so the unused low bits of the last character are
        // zero, as the decoder demands.
        const uint32_t group = uint32_t{bytes[i]} << 16 | (left == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += left == 2 ? alphabet[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // A non-empty text has at least four characters here, so the index is in range.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t dataCharacters = text.size() - padding;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataCharacters; ++i) {
        // A stray "=" inside the text is not in the alphabet and lands here too.
        const int value = valueOf(text[i]);
        if (value == notInAlphabet) {
            return std::nullopt;
        }
        accumulator = (accumulator << 6 | static_cast<uint32_t>(value)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The cast drops bits already written. For "TQ==", 19 << 6 | 16 is 1232 with 12 bits;
            // shifting by the 4 left over gives 77, the byte "M".
            out.push_back(static_cast<uint8_t>(accumulator >> bits));
        }
    }
    // Padding leaves 4 (one byte in the last group) or 2 (two bytes) bits over, and they must be zero.
    if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace velmorin::crypto
