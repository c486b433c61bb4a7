#include "clientkit/session/records/two_factor.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin {

std::string TwoFactorSetup::spacedSecret() const {
    const auto bounds = unicode::graphemeBoundaries(secret);
    std::string spaced;
    // bounds holds each character's start and then the end, so there are bounds.size() - 1 characters.
    for (std::size_t i = 0; i + 1 < bounds.size(); i += 4) {
        const std::size_t end = bounds[std::min(i + 4, bounds.size() - 1)];
        if (!spaced.empty()) {
            spaced += ' ';
        }
        spaced.append(secret, bounds[i], end - bounds[i]);
    }
    return spaced;
}

} // namespace velmorin
