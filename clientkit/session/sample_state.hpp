#pragma once
// Demonstration values for a session that never connects (screenshot mode): the values that only the
// server's messages set otherwise. Nothing else calls these.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/rooms/public_stats.hpp"

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct SampleState {
    // Requests wait for ever, as on a server that never answers, instead of failing at once for want
    // of a connection: a window that loads keeps showing its sample values.
    static void holdRequests(ChatClient& client);
    static void setState(ChatClient& client, ChatClient::State state);
    static void setEncrypted(ChatClient& client, bool encrypted);
    static void setStats(ChatClient& client, const std::optional<PublicStats>& stats);
    static void setServerVersion(ChatClient& client, const std::string& version);
    static void setServerCapabilities(ChatClient& client, const std::vector<std::string>& words);
    // The next attempt `in` from now on the session's timers.
    static void setReconnect(ChatClient& client, const std::optional<std::string>& reason,
                             const std::optional<std::chrono::milliseconds>& in);
    static void setVisibleTo(ChatClient& client, const std::vector<BuddySummary>& members);
    static void setAdminWaiting(ChatClient& client, const AdminWaiting& waiting);
    static void setGroupChats(ChatClient& client, const GroupChatsByID& chats);
};

} // namespace velmorin
