// The third of the three parts the client set's cases' copies are compiled in (see client_message_copy.cpp).
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

namespace velmorin {
template bool sets::copyPart<ClientMessage, 2, 3>(ClientMessage&, const ClientMessage&);
} // namespace velmorin
