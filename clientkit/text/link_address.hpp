#pragma once
// A link read as an address from its text as written. Links travel as that text and are never
// re-serialised, so what a member copies or sees is exactly what was sent. Characters that addresses
// must escape (spaces aside: links never hold white space) are escaped only for reading, the way
// browsers accept them.
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct LinkAddress {
    // Lower case; empty when the link has none (a relative address such as "www.example.com").
    std::string scheme;
    // As written, letter case kept, with escapes as written or added for reading; absent when empty.
    std::optional<std::string> host;
};

// Absent when the text does not read as an address at all.
std::optional<LinkAddress> readLink(std::string_view text);

// What `readLink` says of whether the text reads as an address, without the full reading for the
// common link: a line of many links is read in step with its bytes, not with a parse a link.
bool isAddress(std::string_view text);

} // namespace velmorin
