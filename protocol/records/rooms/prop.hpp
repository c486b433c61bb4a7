#pragma once
// One thing an avatar wears. Its place is an offset from the wearer's centre in avatar units
// (positive x to the right, negative y upward).
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

// A closed range of doubles, both ends included.
struct ClosedRange {
    double lower;
    double upper;
    constexpr bool contains(double value) const { return value >= lower && value <= upper; }
};

struct Prop {
    OutsideWords emoji;
    double x = 0;
    double y = 0;
    // The wardrobe picture's id; absent for an emoji prop.
    std::optional<std::string> media;
    std::optional<std::string> url;
    // Scale; absent means 1.
    std::optional<double> size;
    // Drawn in place of the wearer's avatar; the first covering prop wins.
    std::optional<bool> covers;
    // Set by the server only: the client carries it as received and never sets it itself.
    std::optional<bool> animated;

    static constexpr int64_t maximumWorn = 3;
    static constexpr ClosedRange sizes{0.5, 2.0};

    static constexpr auto fields() {
        return Fields{field("emoji", &Prop::emoji),   field("x", &Prop::x),
                      field("y", &Prop::y),           field("media", &Prop::media),
                      field("url", &Prop::url),       field("size", &Prop::size),
                      field("covers", &Prop::covers), field("animated", &Prop::animated)};
    }
};

} // namespace velmorin
