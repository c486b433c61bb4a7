#include "protocol/records/gallery/gallery.hpp"

#include "crypto/random/secure_random.hpp"
#include "protocol/unicode/unicode.hpp"

#include <boost/url/parse.hpp>

namespace velmorin::Gallery {

std::string newShareID() {
    std::string id;
    for (std::size_t i = 0; i < shareIDLength; ++i) {
        uint64_t r = 0;
        for (uint8_t byte : crypto::randomBytes(8)) {
            r = (r << 8) | byte;
        }
        // The top five bits: the high word of r × 32, so every character is equally likely.
        id += alphabet[r >> 59];
    }
    return id;
}

bool isShareID(std::string_view text) {
    // The alphabet is ASCII, so eight characters of it are exactly eight bytes of it.
    return text.size() == shareIDLength && text.find_first_not_of(alphabet) == std::string_view::npos;
}

std::optional<std::string> share(std::string_view link) {
    const auto url = boost::urls::parse_uri(link);
    if (!url || unicode::lowercased(url->scheme()) != "velmorin" || !url->has_authority() ||
        unicode::lowercased(url->host()) != "gallery") {
        return std::nullopt;
    }
    const std::string path = url->path();
    std::string_view rest = path;
    std::string_view candidate;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        candidate = rest.substr(0, slash);
        if (!candidate.empty() || slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    if (!isShareID(candidate)) {
        return std::nullopt;
    }
    return std::string(candidate);
}

} // namespace velmorin::Gallery
