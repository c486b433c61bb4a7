#pragma once
// The sixteen sessions the screenshot scenes show, made in one go: a signed-off one, one waiting for a
// sign-in code, and demonstration sessions each changed for what its scenes need. Also the sample
// records that single scenes are given instead of a session's values. Every name and address here
// is invented.
#include "protocol/records/admin/admin_problem.hpp"
#include "protocol/records/admin/admin_server_info.hpp"
#include "protocol/records/admin/host_inbox.hpp"
#include "protocol/records/apps/app_info.hpp"

#include <array>
#include <memory>
#include <vector>

namespace velmorin {

class ChatClient;
class UserDefaults;

enum class SampleSession {
    signedOff,
    codeRequest,
    demo,
    twoFactor,
    reconnecting,
    longStatus,
    apps,
    recovery,
    balloons,
    invisible,
    tour,
    chatLog,
    streams,
    host,
    operator_,
    buddyRequest,
};

class SampleSessions {
public:
    static constexpr std::size_t count = 16;

    // Builds the sessions in the order of the enumeration, over the given (isolated) settings.
    explicit SampleSessions(UserDefaults& defaults);
    ~SampleSessions();

    ChatClient& operator[](SampleSession session) const;

    // The two apps of the apps session.
    static std::vector<AppInfo> apps();
    // The operators' inbox as the host session's inbox scene shows it.
    static std::vector<HostConversation> inbox();
    // Four problems for the problems pane, newest first.
    static std::vector<AdminProblem> problems();
    // The server pane's figures.
    static AdminServerInfo server();

private:
    std::array<std::unique_ptr<ChatClient>, count> sessions_;
};

} // namespace velmorin
