// The server set's copy and the first of the three parts its cases' copies are compiled in (see
// set_members.hpp and server_message.cpp).
#include "protocol/wire/server_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

#include <utility>

namespace velmorin {

template bool sets::copyPart<ServerMessage, 0, 3>(ServerMessage&, const ServerMessage&);
extern template bool sets::copyPart<ServerMessage, 1, 3>(ServerMessage&, const ServerMessage&);
extern template bool sets::copyPart<ServerMessage, 2, 3>(ServerMessage&, const ServerMessage&);

ServerMessage::ServerMessage(const ServerMessage& other) : ServerMessage() {
    sets::copyCase(*this, other, std::make_index_sequence<3>{});
}

} // namespace velmorin
