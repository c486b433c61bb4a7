#pragma once
// The word list of the backup phrase. Its text, one word a line, is pinned by a test to the published list.
#include <array>
#include <string_view>

namespace velmorin::BIP39Words {

extern const std::array<std::string_view, 2048> english;

} // namespace velmorin::BIP39Words
