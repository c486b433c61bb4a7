// The client set's move, and its construction from a case, alone in their file (see client_message.cpp).
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

namespace velmorin {
ClientMessage::ClientMessage(ClientMessage&& other) noexcept : ClientMessage() {
    sets::moveCase(*this, other);
}

ClientMessage::ClientMessage(std::size_t position, void* value) : ClientMessage() {
    sets::placeCase(*this, position, value);
}
} // namespace velmorin
