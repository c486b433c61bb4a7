#pragma once
// The machine-readable code beside a server's refusal. An open set: a code this client does not know
// is kept as it came and equals none of the named ones.
#include "protocol/wire/coding/open_word.hpp"

#include <array>
#include <cstddef>

namespace velmorin {

// Every named code, in declaration order; one row per code.
// clang-format off
#define VELMORIN_ERROR_CODES(X) \
    X(badRequest) \
    X(unknownMessage) \
    X(notSignedOn) \
    X(alreadySignedOn) \
    X(badCredentials) \
    X(codeNeeded) \
    X(badCode) \
    X(invalidName) \
    X(invalidPassword) \
    X(nameTaken) \
    X(noSuchUser) \
    X(notOnline) \
    X(notInRoom) \
    X(invalidRoom) \
    X(signedOnElsewhere) \
    X(mailboxFull) \
    X(e2eDevicesChanged) \
    X(noSuchGroup) \
    X(groupExists) \
    X(groupNotEmpty) \
    X(invalidGroup) \
    X(invalidProfile) \
    X(inviteRequired) \
    X(invalidInvite) \
    X(mustAgree) \
    X(noPartners) \
    X(slowDown) \
    X(renameTooSoon) \
    X(blocked) \
    X(notAccepting) \
    X(suspended) \
    X(banned) \
    X(kicked) \
    X(operatorNotice) \
    X(invalidReport) \
    X(roomLimit) \
    X(roomExists) \
    X(roomLocked) \
    X(roomRemoved) \
    X(notRoomOwner) \
    X(accountTooNew) \
    X(noInvitesLeft) \
    X(notInGroupChat) \
    X(groupChatFull) \
    X(cantWarn) \
    X(warnedOut) \
    X(roomFull) \
    X(noSuchApp) \
    X(invalidMedia) \
    X(quotaExceeded) \
    X(notOperator) \
    X(announcement) \
    X(serverShuttingDown)
// clang-format on

struct ErrorCode : OpenWordBase<ErrorCode> {
    using OpenWordBase::OpenWordBase;

#define VELMORIN_DECLARE_CODE(name) static const ErrorCode name;
    VELMORIN_ERROR_CODES(VELMORIN_DECLARE_CODE)
#undef VELMORIN_DECLARE_CODE

#define VELMORIN_COUNT_CODE(name) +1
    static constexpr std::size_t count = 0 VELMORIN_ERROR_CODES(VELMORIN_COUNT_CODE);
#undef VELMORIN_COUNT_CODE

    // The named codes in declaration order.
    static const std::array<ErrorCode, count>& all();
};

#define VELMORIN_DEFINE_CODE(name) inline const ErrorCode ErrorCode::name{#name};
VELMORIN_ERROR_CODES(VELMORIN_DEFINE_CODE)
#undef VELMORIN_DEFINE_CODE

} // namespace velmorin
