// The client set's move, alone in its file (see client_message.cpp).
#include "protocol/wire/client_message.hpp"

namespace velmorin {
ClientMessage::ClientMessage(ClientMessage&& other) noexcept = default;
} // namespace velmorin
