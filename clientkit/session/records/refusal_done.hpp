#pragma once
// The completion of a request the member waits for: the server's refusal, or nothing on success.
// Apart so that the models can take one without the session's header.
#include <functional>
#include <optional>
#include <string>

namespace velmorin {

using RefusalDone = std::function<void(const std::optional<std::string>& error)>;

} // namespace velmorin
