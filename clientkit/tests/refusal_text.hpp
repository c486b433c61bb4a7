#pragma once
// What a completion said, as the text it reads: the tests compare the words a refusal sent, whether the
// server's or the session's own.
#include "protocol/records/sentence.hpp"

#include <optional>
#include <string>

namespace velmorin::testing {

struct RefusalText : std::optional<std::string> {
    RefusalText(const std::optional<Sentence>& refusal) // NOLINT(google-explicit-constructor)
        : std::optional<std::string>(refusal ? std::optional(refusal->sent()) : std::nullopt) {}
};

} // namespace velmorin::testing
