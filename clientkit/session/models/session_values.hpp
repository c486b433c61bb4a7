#pragma once
// The session's own values: the connection and sign-on, what this computer tells the server, and the
// links and codes waiting for a window; ChatClient's lifetime table (chat_client_lifetimes.cpp) gives
// each field its lifetime.
#include "clientkit/net/server_trust.hpp"
#include "clientkit/session/records/apns_token.hpp"
#include "clientkit/session/records/classic_password_info.hpp"
#include "clientkit/session/records/live_alert.hpp"
#include "clientkit/session/records/pending_link.hpp"
#include "clientkit/session/records/two_factor.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/devices/device.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/rooms/prop.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/sentence.hpp"

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct SessionValues {
    std::optional<Sentence> lastError{};
    OutsideWords motd{};
    std::string serverVersion{};
    std::optional<std::string> reconnectReason{};
    // The moment of the next attempt on the session's continuous clock (its timers).
    std::optional<std::chrono::nanoseconds> nextReconnectAt{};
    bool isEncrypted = false;
    Keeping::ReplacedWhole<std::vector<std::string>> serverCapabilities{};
    std::optional<PublicStats> stats{};
    bool inBackground{};
    PendingLinks pendingLinks{};
    std::optional<int64_t> tourStep{};
    std::optional<CodeRequest> codeRequest{};
    std::optional<APNsToken> apnsToken{};
    // Whose private state is in memory: the last welcome's account, as `ChatClient::welcomedAccount` keys it.
    std::string lastAccount{};
    bool reportedBackground = false;
    // This sign-on's newcomer was taken to the Lobby: a server that says so again asks nothing more.
    bool tookNewcomerToLobby = false;

    bool operator==(const SessionValues&) const = default;
};

} // namespace velmorin
