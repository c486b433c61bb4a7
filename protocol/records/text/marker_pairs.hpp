#pragma once
// How Markup pairs its markers, on its own so that a test can hold it against a plain scan.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmorin {

struct MarkerPairs {
    MarkerPairs() = delete;

    // What pairing reads of one character.
    struct Slot {
        std::optional<std::uint8_t> mark; // the marker starting at this character
        std::uint8_t length = 0;          // that marker's length in characters
        bool whitespace = false;
        bool boundary = false; // whitespace, punctuation or symbol
    };

    // Positions are characters: where the opening and the closing marker start.
    struct Pair {
        std::size_t opener = 0;
        std::size_t mark = 0;
        std::size_t closer = 0;

        bool operator==(const Pair&) const = default;
    };

    // A text's characters; those of a web link start no marker.
    static std::vector<Slot> slotsOf(std::string_view text);
    // The pairs in order of their openers. Scanning left to right, an opener takes the first unused
    // closer of its marker after it, and each character serves one pair.
    static std::vector<Pair> of(const std::vector<Slot>& slots);
};

} // namespace velmorin
