#pragma once
// AIM's HTML dialect and OSCAR message fragments to and from plain text.
#include "oscar/wire/wire_error.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmorin::OSCARText {

std::string plain(std::string_view html);
std::string html(std::string_view plainText);
std::string escape(std::string_view text);

// The fragment list of an outgoing instant message: capabilities, then one text fragment.
Bytes messageFragments(std::string_view text);
// The text (still AIM HTML) of an incoming fragment list; throws OSCARWireError.
std::string messageText(std::span<const uint8_t> fragments);

// Charset 2 is UTF-16 big-endian; every other charset is read as decode(bytes).
std::string decode(std::span<const uint8_t> bytes, uint16_t charset);
// UTF-8 when the bytes are valid UTF-8, otherwise ISO 8859-1. Never fails.
std::string decode(std::span<const uint8_t> bytes);

// Helpers of plain(); exposed for tests.
std::optional<std::string> attribute(std::string_view name, std::string_view tag);
std::optional<std::string> decodeEntity(std::string_view name);

} // namespace velmorin::OSCARText
