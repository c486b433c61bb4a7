// The client set's destruction, alone in its file (see client_message.cpp).
#include "protocol/wire/client_message.hpp"

namespace velmorin {
ClientMessage::~ClientMessage() = default;
} // namespace velmorin
