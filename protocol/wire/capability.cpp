/*
 * Copies the compile-time word tables into owned strings and tests membership by linear search.
 */
#include "protocol/wire/capability.hpp"

#include <algorithm>

namespace velmorin {

std::vector<std::string> Capability::serverWords(const std::optional<std::vector<std::string>>& fromWelcome) {
    // A present but empty list is returned as it is; only an absent one gets the assumed words.
    if (fromWelcome) {
        return *fromWelcome;
    }
    return {assumedWhenUnspecified.begin(), assumedWhenUnspecified.end()};
}

bool Capability::lists(const std::vector<std::string>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::vector<std::string> advertisedCapabilities() {
    return {Capability::advertised.begin(), Capability::advertised.end()};
}

} // namespace velmorin
