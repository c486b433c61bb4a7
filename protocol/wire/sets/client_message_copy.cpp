// The client set's copy and the first of the three parts its cases' copies are compiled in (see
// set_members.hpp and client_message.cpp).
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/sets/set_members.hpp"

#include <utility>

namespace velmorin {

template bool sets::copyPart<ClientMessage, 0, 3>(ClientMessage&, const ClientMessage&);
extern template bool sets::copyPart<ClientMessage, 1, 3>(ClientMessage&, const ClientMessage&);
extern template bool sets::copyPart<ClientMessage, 2, 3>(ClientMessage&, const ClientMessage&);

ClientMessage::ClientMessage(const ClientMessage& other) : ClientMessage() {
    sets::copyCase(*this, other, std::make_index_sequence<3>{});
}

} // namespace velmorin
