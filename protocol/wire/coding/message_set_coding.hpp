#pragma once
// The coding of the chat protocol's two message sets. Each set has a hundred cases or more, so the
// coding of each family of cases is instantiated once, in a file of its own under instances/, and
// every other file only declares it: instantiating a whole set in one file costs minutes and
// gigabytes of compiler memory.
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/coding/message_coding.hpp"
#include "protocol/wire/server_message.hpp"

namespace velmorin::coding {

VELMORIN_FAMILY_CODING(extern, ClientMessage, client::SessionCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::BuddyListCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::RoomCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::GroupChatCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::PeopleCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::AccountCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::EncryptionCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::LockerCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::OperatorCases);
VELMORIN_FAMILY_CODING(extern, ClientMessage, client::AppCases);

VELMORIN_FAMILY_CODING(extern, ServerMessage, server::SessionCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::BuddyListCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::RoomCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::GroupChatCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::PeopleCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::AccountCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::EncryptionCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::LockerCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::OperatorCases);
VELMORIN_FAMILY_CODING(extern, ServerMessage, server::AppCases);

} // namespace velmorin::coding
