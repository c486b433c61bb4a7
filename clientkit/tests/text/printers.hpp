/*
 * Prints links, styled runs and link candidates as readable text when a comparison fails.
 * GoogleTest finds PrintTo by argument-dependent lookup, so each overload must stand in the
 * namespace of its type, and it must be visible wherever a test compares such values.
 */
#pragma once
// Readable failure messages for the text services' values.
#include "clientkit/text/link_detector.hpp"
#include "clientkit/text/styled_text.hpp"

#include <ostream>

namespace velmorin {

namespace StyledText {
inline void PrintTo(const WebLink& link, std::ostream* out) {
    *out << "{" << link.from << ", " << link.to << ", " << link.url << "}";
}
// Unset optionals print as "-" and flags only when set.
inline void PrintTo(const Run& run, std::ostream* out) {
    *out << "{\"" << run.text << "\" font=" << run.font.value_or("-") << " pt=" << run.pointSize
         << (run.bold ? " bold" : "") << (run.italic ? " italic" : "") << (run.underline ? " underline" : "")
         << (run.strike ? " strike" : "") << " color=" << run.color.value_or("-")
         << " highlight=" << run.highlight.value_or("-") << " link=" << run.link.value_or("-") << "}";
}
} // namespace StyledText

namespace LinkDetector {
inline void PrintTo(const Candidate& candidate, std::ostream* out) {
    *out << "{" << candidate.begin << ", " << candidate.end << "}";
}
} // namespace LinkDetector

} // namespace velmorin
