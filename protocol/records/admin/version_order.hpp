#pragma once
// The order of dotted release versions such as "0.36.0".
#include <string_view>

namespace velmorin {

// True when release a sorts before release b: part by part as numbers ("0.9" before "0.10"), a missing
// part or one that is not a number counting 0, and the texts themselves deciding a tie. A strict order;
// sort with the arguments swapped for the newest first.
bool versionOrder(std::string_view a, std::string_view b);

} // namespace velmorin
