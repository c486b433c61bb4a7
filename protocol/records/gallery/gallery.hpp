#pragma once
// The public gallery of shared skins and sound packs: sharing limits, share ids and gallery links
// ("velmorin://gallery/<share id>"). The status words stand beside the GalleryItem record.
#include "crypto/bytes.hpp"
#include "protocol/records/media/gallery_item.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::Gallery {

inline constexpr int64_t maxShares = 10;
inline constexpr int64_t sharesPerDay = 5;
// Lower-case letters without "l" and "o", then the digits 2 to 9: nothing that reads like another.
inline constexpr std::string_view alphabet = "abcdefghijkmnpqrstuvwxyz23456789";
inline constexpr std::size_t shareIDLength = 8;

// Eight characters drawn uniformly from the alphabet with the secure random source.
std::string newShareID();
// Exactly eight characters of the alphabet; capitals fail.
bool isShareID(std::string_view text);
// The share id a gallery link names: the first non-empty piece of its decoded path, when it is one.
std::optional<std::string> share(std::string_view link);
// The author a package file names, trimmed and cut to 64 characters; nothing for another kind, a
// package that doesn't unpack, or an empty author.
std::optional<std::string> author(std::string_view kind, crypto::ByteView data);

} // namespace velmorin::Gallery
