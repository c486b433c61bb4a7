#pragma once
// What a request that yields a value ends with: the value, or the sentence that says why not. One
// type, so that a completion cannot be handed both or neither.
#include <string>
#include <variant>

namespace velmorin {

// The server's refusal, or the session's own reason (no connection, lost connection), as shown.
struct Refusal {
    std::string text;

    bool operator==(const Refusal&) const = default;
};

template <class Value>
using Answer = std::variant<Value, Refusal>;

// The refusal's sentence, or nothing when the answer holds a value.
template <class Value>
const std::string* refusalOf(const Answer<Value>& answer) {
    const auto* refusal = std::get_if<Refusal>(&answer);
    return refusal != nullptr ? &refusal->text : nullptr;
}

} // namespace velmorin
