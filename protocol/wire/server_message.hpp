#pragma once
// The messages a server sends to a client, one case struct each (messages/server/), in declaration
// order. A case is one struct and one row here; the struct is named after the case in upper camel
// case, with "Message" appended where that would clash with a record it carries.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/server/account.hpp"
#include "protocol/wire/messages/server/apps.hpp"
#include "protocol/wire/messages/server/buddy_list.hpp"
#include "protocol/wire/messages/server/encryption.hpp"
#include "protocol/wire/messages/server/group_chats.hpp"
#include "protocol/wire/messages/server/locker.hpp"
#include "protocol/wire/messages/server/operators.hpp"
#include "protocol/wire/messages/server/people.hpp"
#include "protocol/wire/messages/server/rooms.hpp"
#include "protocol/wire/messages/server/session.hpp"

#include <cstddef>
#include <utility>
#include <variant>

namespace velmorin {

// One group of cases per family, each declared beside its structs in messages/server/.
using ServerCases =
    JoinedCaseTable<Tagging::reply, server::SessionCases, server::BuddyListCases, server::RoomCases,
                    server::GroupChatCases, server::PeopleCases, server::AccountCases,
                    server::EncryptionCases, server::LockerCases, server::OperatorCases, server::AppCases>;

// The set is a class over its variant rather than the variant itself: copying, moving, destroying and
// building a variant of this many cases instantiates code for every case (building case k alone takes k
// nested constructors) in every file that does it, so those are defined once, in sets/server_message_*.cpp,
// and other headers can declare the class ahead. std::visit, std::get_if, std::holds_alternative and
// index() work on it as on the variant.
class ServerMessage : public ServerCases::Message {
public:
    using Variant = ServerCases::Message;
    template <class Case> static constexpr bool isCase = ServerCases::positionOf<Case> < ServerCases::size;

    ServerMessage();
    // From one of its cases, as the variant converts; the case is moved in by the set's own code.
    template <class Case>
    requires isCase<Case> ServerMessage(Case value) : ServerMessage(ServerCases::positionOf<Case>, &value) {}
    template <class Case, class... Args>
    requires isCase<Case>
    explicit ServerMessage(std::in_place_type_t<Case>, Args&&... args)
        : ServerMessage(Case(std::forward<Args>(args)...)) {}
    template <std::size_t I, class... Args>
    requires(I < ServerCases::size) explicit ServerMessage(std::in_place_index_t<I>, Args&&... args)
        : ServerMessage(std::in_place_type<std::variant_alternative_t<I, Variant>>,
                        std::forward<Args>(args)...) {}
    ServerMessage(const ServerMessage& other);
    ServerMessage(ServerMessage&& other) noexcept;
    ServerMessage& operator=(const ServerMessage& other);
    ServerMessage& operator=(ServerMessage&& other) noexcept;
    ~ServerMessage();

private:
    // Moves the case at `position`, which `value` points to, into a new message.
    ServerMessage(std::size_t position, void* value);
};

template <> struct MessageSetOf<ServerMessage> { using Cases = ServerCases; };

} // namespace velmorin
