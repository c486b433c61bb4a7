// The third of the three parts the server set's cases' copies are compiled in (see server_message_copy.cpp).
#include "protocol/wire/server_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

namespace velmorin {
template bool sets::copyPart<ServerMessage, 2, 3>(ServerMessage&, const ServerMessage&);
} // namespace velmorin
