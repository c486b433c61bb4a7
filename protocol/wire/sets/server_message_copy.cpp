// The server set's copy, alone in its file (see server_message.cpp).
#include "protocol/wire/server_message.hpp"

namespace velmorin {
ServerMessage::ServerMessage(const ServerMessage& other) = default;
} // namespace velmorin
