#ifndef VELMORIN_CRYPTO_ENCODING_BASE64_HPP
#define VELMORIN_CRYPTO_ENCODING_BASE64_HPP
// Standard base64 (RFC 4648 section 4) in its one canonical form: padded, no line breaks.
#include "crypto/bytes.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin::crypto {

std::string base64Encode(ByteView bytes);
// Accepts exactly the texts base64Encode can write, so every byte string has one encoding: the standard
// alphabet, a length that is a multiple of four, "=" only as the one or two final characters, and zero bits
// where the last character carries bits beyond the data. No whitespace, line breaks or URL-safe letters.
// Anything else is nullopt.
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace velmorin::crypto

#endif // VELMORIN_CRYPTO_ENCODING_BASE64_HPP
