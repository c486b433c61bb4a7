#pragma once
// The one order of texts that lists show without a locale: by the Unicode scalar values of their
// canonically composed forms, so upper-case ASCII comes before lower-case and equivalent spellings
// sort together.
#include <string_view>

namespace velmorin::unicode {

// True when `a` comes before `b`.
bool canonicallyBefore(std::string_view a, std::string_view b);

} // namespace velmorin::unicode
