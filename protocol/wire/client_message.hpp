#pragma once
// The messages a client sends to a server, one case struct each (messages/client/), in declaration
// order. A case is one struct and one row here; the struct is named after the case in upper camel
// case, with "Message" appended where that would clash with a record it carries.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/client/account.hpp"
#include "protocol/wire/messages/client/apps.hpp"
#include "protocol/wire/messages/client/buddy_list.hpp"
#include "protocol/wire/messages/client/encryption.hpp"
#include "protocol/wire/messages/client/group_chats.hpp"
#include "protocol/wire/messages/client/locker.hpp"
#include "protocol/wire/messages/client/operators.hpp"
#include "protocol/wire/messages/client/people.hpp"
#include "protocol/wire/messages/client/rooms.hpp"
#include "protocol/wire/messages/client/session.hpp"

#include <cstddef>
#include <utility>
#include <variant>

namespace velmorin {

// One group of cases per family, each declared beside its structs in messages/client/.
using ClientCases =
    JoinedCaseTable<Tagging::request, client::SessionCases, client::BuddyListCases, client::RoomCases,
                    client::GroupChatCases, client::PeopleCases, client::AccountCases,
                    client::EncryptionCases, client::LockerCases, client::OperatorCases, client::AppCases>;

// The set is a class over its variant rather than the variant itself: copying, moving, destroying and
// building a variant of this many cases instantiates code for every case (building case k alone takes k
// nested constructors) in every file that does it, so those are defined once, in sets/client_message_*.cpp,
// and other headers can declare the class ahead. std::visit, std::get_if, std::holds_alternative and
// index() work on it as on the variant.
class ClientMessage : public ClientCases::Message {
public:
    using Variant = ClientCases::Message;
    template <class Case> static constexpr bool isCase = ClientCases::positionOf<Case> < ClientCases::size;

    ClientMessage();
    // From one of its cases, as the variant converts; the case is moved in by the set's own code.
    template <class Case>
    requires isCase<Case> ClientMessage(Case value) : ClientMessage(ClientCases::positionOf<Case>, &value) {}
    template <class Case, class... Args>
    requires isCase<Case>
    explicit ClientMessage(std::in_place_type_t<Case>, Args&&... args)
        : ClientMessage(Case(std::forward<Args>(args)...)) {}
    template <std::size_t I, class... Args>
    requires(I < ClientCases::size) explicit ClientMessage(std::in_place_index_t<I>, Args&&... args)
        : ClientMessage(std::in_place_type<std::variant_alternative_t<I, Variant>>,
                        std::forward<Args>(args)...) {}
    ClientMessage(const ClientMessage& other);
    ClientMessage(ClientMessage&& other) noexcept;
    ClientMessage& operator=(const ClientMessage& other);
    ClientMessage& operator=(ClientMessage&& other) noexcept;
    ~ClientMessage();

private:
    // Moves the case at `position`, which `value` points to, into a new message.
    ClientMessage(std::size_t position, void* value);
};

template <> struct MessageSetOf<ClientMessage> { using Cases = ClientCases; };

} // namespace velmorin
