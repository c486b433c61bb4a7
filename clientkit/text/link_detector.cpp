#include "clientkit/text/link_detector.hpp"

#include "clientkit/text/character.hpp"
#include "protocol/unicode/ascii_folded.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace velmorin::LinkDetector {
namespace {

// Kept in lower case, and startsAt lets only "h" and "w" through: a start with another first
// letter needs that test widened too.
constexpr std::array<std::string_view, 3> starts{"https://", "http://", "www."};

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsAt(std::string_view text, std::size_t at) {
    // Every start begins with an "h" or a "w": most bytes are passed over at once.
    const char first = asciiLower(text[at]);
    if (first != 'h' && first != 'w') {
        return false;
    }
    return std::any_of(starts.begin(), starts.end(), [&](std::string_view start) {
        return unicode::startsWithAsciiFolded(text.substr(at), start);
    });
}

} // namespace

std::vector<Candidate> candidates(std::string_view text) {
    std::vector<Candidate> found;
    // Character boundaries are worked out only once a start is seen: most texts hold no link.
    std::optional<std::vector<std::size_t>> bounds;
    std::optional<bool> bytewise;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!startsAt(text, at)) {
            ++at;
            continue;
        }
        if (!bytewise) {
            // A character a byte: no boundaries needed.
            bytewise = unicode::eachByteIsACharacter(text);
        }
        if (*bytewise) {
            if (at > 0 && character::isLetterOrDigit(text.substr(at - 1, 1))) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && !unicode::isWhiteSpace(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            found.push_back({at, end});
            at = end;
            continue;
        }
        if (!bounds) {
            bounds = unicode::graphemeBoundaries(text);
        }
        // The first boundary not below the current byte. If it equals that byte, a character
        // starts here, and the one before it runs from the previous boundary up to here.
        const auto character = std::lower_bound(bounds->begin(), bounds->end(), at);
        const auto index = static_cast<std::size_t>(character - bounds->begin());
        const bool onBoundary = character != bounds->end() && *character == at;
        if (!onBoundary || (index > 0 && character::isLetterOrDigit(
                                             text.substr((*bounds)[index - 1], at - (*bounds)[index - 1])))) {
            ++at;
            continue;
        }
        // Stands when no white space follows, so the link runs to the end of the text.
        std::size_t end = text.size();
        for (std::size_t i = index; i + 1 < bounds->size(); ++i) {
            if (character::isWhiteSpace(text.substr((*bounds)[i], (*bounds)[i + 1] - (*bounds)[i]))) {
                end = (*bounds)[i];
                break;
            }
        }
        found.push_back({at, end});
        at = end;
    }
    return found;
}

} // namespace velmorin::LinkDetector
