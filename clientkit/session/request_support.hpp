#pragma once
// Small pieces shared by the session's request methods: what the member typed, cleaned the one way
// the server expects, and the report of a request whose answer can no longer come.
#include "clientkit/session/chat_client.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

// The text without the blanks at its ends: tabs and space separators. Line breaks and everything
// inside the text stay as typed.
std::string withoutEndBlanks(std::string_view typed);

// An optional code as typed: blanks at its ends dropped, and absent when nothing is left.
std::optional<std::string> typedCode(const std::optional<std::string>& typed);

// Tells the completion, if there is one, that the connection went before the answer came.
ChatClient::LostHandler lostHandler(const ChatClient::Completion& done);

} // namespace velmorin
