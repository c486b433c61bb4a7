#pragma once
// The messages a server sends to a client, one case struct each (messages/server/), in declaration
// order. A case is one struct and one row here; the struct is named after the case in upper camel
// case, with "Message" appended where that would clash with a record it carries.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/server/buddy_list.hpp"
#include "protocol/wire/messages/server/group_chats.hpp"
#include "protocol/wire/messages/server/people.hpp"
#include "protocol/wire/messages/server/rooms.hpp"
#include "protocol/wire/messages/server/session.hpp"
#include "protocol/wire/messages/server/account.hpp"
#include "protocol/wire/messages/server/apps.hpp"
#include "protocol/wire/messages/server/encryption.hpp"
#include "protocol/wire/messages/server/locker.hpp"
#include "protocol/wire/messages/server/operators.hpp"

namespace velmorin {

// One group of cases per family, each declared beside its structs in messages/server/.
using ServerCases = JoinedCaseTable<Tagging::reply,
    server::SessionCases,
    server::BuddyListCases,
    server::RoomCases,
    server::GroupChatCases,
    server::PeopleCases,
    server::AccountCases,
    server::EncryptionCases,
    server::LockerCases,
    server::OperatorCases,
    server::AppCases>;

using ServerMessage = ServerCases::Message;

template <> struct MessageSetOf<ServerMessage> { using Cases = ServerCases; };

} // namespace velmorin
