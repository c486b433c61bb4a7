#pragma once
// The officially assigned ISO 3166-1 alpha-2 country codes and their flags.
#include <set>
#include <string>
#include <string_view>

namespace velmorin::Countries {

// The 249 codes in upper case; membership is exact.
const std::set<std::string, std::less<>>& codes();

// The two regional indicator symbols of a code (any letter case), or the empty text for a code
// outside the set.
std::string flag(std::string_view code);

} // namespace velmorin::Countries
