#pragma once
// Finds what may be a web link in a text: a run that starts with "http://", "https://" or "www."
// (any letter case) at the text's start or after a character that is neither a letter nor a digit,
// and ends at the next white space. Candidates never overlap. Deciding what a candidate links to is
// the caller's business; this only proposes.
#include <cstddef>
#include <string_view>
#include <vector>

namespace velmorin::LinkDetector {

// Byte offsets into the text, `end` exclusive; both fall on character (grapheme) boundaries.
struct Candidate {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const Candidate&) const = default;
};

std::vector<Candidate> candidates(std::string_view text);

} // namespace velmorin::LinkDetector
