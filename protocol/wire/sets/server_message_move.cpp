// The server set's move, and its construction from a case, alone in their file (see server_message.cpp).
#include "protocol/wire/server_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

namespace velmorin {
ServerMessage::ServerMessage(ServerMessage&& other) noexcept : ServerMessage() {
    sets::moveCase(*this, other);
}

ServerMessage::ServerMessage(std::size_t position, void* value) : ServerMessage() {
    sets::placeCase(*this, position, value);
}
} // namespace velmorin
