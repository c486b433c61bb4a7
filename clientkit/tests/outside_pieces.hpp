#pragma once
// The outside pieces of a text the session wrote, in order: what a window cuts on its own.
#include "protocol/records/sentence.hpp"

#include <string>
#include <vector>

namespace velmorin::testing {

inline std::vector<std::string> outsidePieces(const Sentence& text) {
    std::vector<std::string> pieces;
    for (const TextSpan& span : text.spans) {
        pieces.push_back(text.text.substr(static_cast<std::size_t>(span.from),
                                          static_cast<std::size_t>(span.to - span.from)));
    }
    return pieces;
}

} // namespace velmorin::testing
