#pragma once
// The completion of a request the member waits for: why not, or nothing on success. The server's
// refusal is its own words, one outside piece of the sentence; the session's own reasons (no
// connection) are its words. Apart so that the models can take one without the session's header.
#include "protocol/records/sentence.hpp"

#include <functional>
#include <optional>

namespace velmorin {

using RefusalDone = std::function<void(const std::optional<Sentence>& refusal)>;

} // namespace velmorin
