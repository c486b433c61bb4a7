// The server set's copy, alone in its file (see server_message.cpp).
#include "protocol/wire/server_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

namespace velmorin {
ServerMessage::ServerMessage(const ServerMessage& other) : ServerMessage() {
    sets::copyCase(*this, other);
}
} // namespace velmorin
