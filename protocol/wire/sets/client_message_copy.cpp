// The client set's copy, alone in its file (see client_message.cpp).
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

namespace velmorin {
ClientMessage::ClientMessage(const ClientMessage& other) : ClientMessage() {
    sets::copyCase(*this, other);
}
} // namespace velmorin
