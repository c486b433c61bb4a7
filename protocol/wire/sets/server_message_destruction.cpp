// The server set's destruction, alone in its file (see server_message.cpp).
#include "protocol/wire/server_message.hpp"

namespace velmorin {
ServerMessage::~ServerMessage() = default;
} // namespace velmorin
