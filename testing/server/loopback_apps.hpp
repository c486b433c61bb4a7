#pragma once
// The loopback server's app services and the host account's inbox: the apps and games every welcome
// lists, game challenges between signed-on members (sent, answered, cancelled), each member's records
// against another, and the conversations members hold with the host account, which operators read
// ("inbox", "inboxConversation") and answer ("hostReply").
#include "protocol/records/admin/host_inbox.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/apps/app_records.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::testing {

struct LoopbackApps {
    struct OpenChallenge {
        std::string from;
        std::string to;
        std::string app;
        std::string game;
    };
    struct HostChat {
        std::string member;
        std::vector<HostMessage> messages;
    };

    // Listed in every welcome; absent: the welcome lists none.
    std::optional<std::vector<AppInfo>> apps;
    // Records of a member (lower-cased) against another (lower-cased), as "appRecords" answers them.
    std::map<std::pair<std::string, std::string>, std::vector<AppRecords>> records;
    // How long a challenge stays open.
    int64_t challengeMilliseconds = 60'000;
    // For a server whose apps set up no tables: an accepted challenge then ends with the state
    // "unavailable" and this sentence, instead of a table's address that leads nowhere.
    std::optional<std::string> noTables;
    // Open challenges by id.
    std::map<std::string, OpenChallenge> challenges;
    // The conversations with the host account, by the member's lower-cased name, in the order begun.
    std::vector<HostChat> hostChats;
    // The service's own account: a member's IM to this name is a message to the hosts.
    std::optional<std::string> hostAccount;

    void setRecords(const std::string& member, const std::string& against, std::vector<AppRecords> list);
    // A message a member wrote to the host account: it waits for an operator's answer.
    const HostMessage& memberWrote(const std::string& member, const std::string& text, int64_t at);
    HostChat* hostChat(const std::string& member);
    // Conversations whose last message is the member's.
    int64_t unanswered() const;
    // The display name of a game of an app, or the game's id.
    std::string gameName(const std::string& app, const std::string& game) const;

    int64_t nextMessage = 1;
};

} // namespace velmorin::testing
