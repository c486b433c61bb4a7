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
    std::string text;
    // Where the session wrote its own words around outside text (a member's name), where that text
    // stands, so that a window cuts it alone; none for a refusal shown as it came.
    std::vector<TextSpan> spans{};

    // The refusal as a window shows it: a refusal that came as it is shown is outside text whole.
    Sentence shown() const {
        if (spans.empty()) {
            return Sentence::outside(text);
        }
        Sentence composed = Sentence::words(text);
        composed.spans = spans;
        return composed;
    }

    bool operator==(const Refusal&) const = default;
};

template <class Value> using Answer = std::variant<Value, Refusal>;

// The refusal's sentence, or nothing when the answer holds a value.
template <class Value> const std::string* refusalOf(const Answer<Value>& answer) {
    const auto* refusal = std::get_if<Refusal>(&answer);
    return refusal != nullptr ? &refusal->text : nullptr;
}

} // namespace velmorin
