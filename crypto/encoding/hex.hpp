#pragma once
// Lower-case hexadecimal, two digits per byte.
#include "crypto/bytes.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin::crypto {

std::string hexEncode(ByteView bytes);
// Accepts only what hexEncode writes: an even number of the digits 0-9 and a-f. Anything else is nullopt.
std::optional<Bytes> hexDecode(std::string_view text);

} // namespace velmorin::crypto
