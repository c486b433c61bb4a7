#pragma once
// What a request that yields a value ends with: the value, or the sentence that says why not. One
// type, so that a completion cannot be handed both or neither.
#include "protocol/records/sentence.hpp"

#include <string>
#include <variant>
#include <vector>

namespace velmorin {

// The server's refusal, or the session's own reason (no connection, lost connection), as shown.
struct Refusal {
    // The session's own words, with any outside text among them (a member's name) a piece of its own;
    // the server's refusal is one piece (`said`).
    Sentence reason;

    // The server's own words.
    static Refusal said(const OutsideWords& server) { return Refusal{Sentence::said(server)}; }

    // The refusal as a window shows it.
    const Sentence& shown() const { return reason; }

    bool operator==(const Refusal&) const = default;
};

template <class Value> using Answer = std::variant<Value, Refusal>;

// The refusal's sentence, or nothing when the answer holds a value.
template <class Value> const Sentence* refusalOf(const Answer<Value>& answer) {
    const auto* refusal = std::get_if<Refusal>(&answer);
    return refusal != nullptr ? &refusal->reason : nullptr;
}

} // namespace velmorin
