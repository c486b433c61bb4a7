// The client set's copy, alone in its file (see client_message.cpp).
#include "protocol/wire/client_message.hpp"

namespace velmorin {
ClientMessage::ClientMessage(const ClientMessage& other) = default;
} // namespace velmorin
