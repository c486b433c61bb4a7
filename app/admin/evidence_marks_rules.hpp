#pragma once
// The mark at the end of a reported line: the server's verdict on the line's proof, shown as it came.
// No verdict, no mark.
#include <optional>
#include <string_view>

namespace velmorin::EvidenceMarks {

struct Mark {
    std::string_view label;
    std::string_view symbol;
    std::string_view help;
    // Green with the label in the mark's colour; otherwise orange.
    bool verified = false;

    bool operator==(const Mark&) const = default;
};

std::optional<Mark> mark(std::optional<bool> verified);

} // namespace velmorin::EvidenceMarks
