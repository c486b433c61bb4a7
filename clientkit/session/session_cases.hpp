#pragma once
// The server's cases the session applies itself: the flows that cross the models. Every other case is
// applied by the model of its family, or is an answer that only its request reads. One row per case; the
// session's own files see the apply() of each, defined in the file of its flow.
#include "clientkit/session/chat_client.hpp"
#include "protocol/wire/server_message.hpp"

#include <type_traits>

// clang-format off
#define VELMORIN_SESSION_CASES(X) \
    /* sign-on outcome and server errors: chat_client_sign_on_outcome.cpp */ \
    X(Welcome) \
    X(SignOnFailed) \
    X(Error) \
    X(RememberedDeviceMessage) \
    X(RecoveryNeeded) \
    /* first sign-on, appearance, locker, gallery, stats and buddy answers: chat_client_buddy_messages.cpp */ \
    X(FirstSignOn) \
    X(AppearanceMessage) \
    X(LockerMessage) \
    X(GalleryShares) \
    X(Stats) \
    X(BuddyRequestAnswered) \
    /* instant messages, offline delivery, history and encryption: chat_client_im_messages.cpp */ \
    X(Im) \
    X(SentIM) \
    X(Buzz) \
    X(Typing) \
    X(Read) \
    X(Renamed) \
    X(OfflineMessages) \
    X(ImHistory) \
    X(EncryptedIM) \
    X(EncryptedIMs) \
    X(E2eDevicesChanged)
// clang-format on

namespace velmorin {

#define VELMORIN_DECLARE_SESSION_CASE(Case) template <> void ChatClient::apply(const server::Case& message);
VELMORIN_SESSION_CASES(VELMORIN_DECLARE_SESSION_CASE)
#undef VELMORIN_DECLARE_SESSION_CASE

// Whether the session applies the case itself.
template <class Case>
constexpr bool sessionApplies =
#define VELMORIN_IS_SESSION_CASE(Name) std::is_same_v<Case, server::Name> ||
    VELMORIN_SESSION_CASES(VELMORIN_IS_SESSION_CASE) false;
#undef VELMORIN_IS_SESSION_CASE

} // namespace velmorin
