#pragma once
// The messages a client sends to a server, one case struct each (messages/client/), in declaration
// order. A case is one struct and one row here; the struct is named after the case in upper camel
// case, with "Message" appended where that would clash with a record it carries.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/client/buddy_list.hpp"
#include "protocol/wire/messages/client/group_chats.hpp"
#include "protocol/wire/messages/client/people.hpp"
#include "protocol/wire/messages/client/rooms.hpp"
#include "protocol/wire/messages/client/session.hpp"
#include "protocol/wire/messages/client/account.hpp"
#include "protocol/wire/messages/client/apps.hpp"
#include "protocol/wire/messages/client/encryption.hpp"
#include "protocol/wire/messages/client/locker.hpp"
#include "protocol/wire/messages/client/operators.hpp"

namespace velmorin {

// One group of cases per family, each declared beside its structs in messages/client/.
using ClientCases = JoinedCaseTable<Tagging::request,
    client::SessionCases,
    client::BuddyListCases,
    client::RoomCases,
    client::GroupChatCases,
    client::PeopleCases,
    client::AccountCases,
    client::EncryptionCases,
    client::LockerCases,
    client::OperatorCases,
    client::AppCases>;

using ClientMessage = ClientCases::Message;

template <> struct MessageSetOf<ClientMessage> { using Cases = ClientCases; };

} // namespace velmorin
