// The server set's move, alone in its file (see server_message.cpp).
#include "protocol/wire/server_message.hpp"

namespace velmorin {
ServerMessage::ServerMessage(ServerMessage&& other) noexcept = default;
} // namespace velmorin
