#pragma once
// The service's operators as the member meets them: whether the member is one, what waits for the
// operators, the service's own account and its inbox talks, and the notice the operators broadcast.
// Sends the member's reports and the operators' admin queries and actions.
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/records/refusal_done.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"
#include "protocol/records/admin/admin_query.hpp"
#include "protocol/records/messages/report_reason.hpp"
#include "protocol/records/messages/reported_line.hpp"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmorin {

class ChatClient;
namespace server {
struct AdminWaiting;
struct Host;
struct HostMessageMessage;
} // namespace server

// The server's pushes for members whose talk no window has opened, each member's kept by the lines'
// bound, for the `most` members heard of first among the newest: a talk opened later shows them beside
// what it loads.
struct HeardHostMessages {
    static constexpr std::size_t most = 1000;

    Keeping::KeptMap<std::string, std::vector<HostMessage>> byMember{most};

    bool operator==(const HeardHostMessages&) const = default;
};

struct OperatorsState {
    bool isOperator = false;
    AdminWaiting adminWaiting{};
    // The service's own account, from the server's `host` message.
    std::optional<HostAccount> host{};
    // The operators' inbox talks that are open, by the member's key: the window opens each.
    Keeping::MemberKeyed<HostChats> hostChats{};
    HeardHostMessages heardHost{};
    // The inbox as the server last listed it, in its order; a row's last message follows the server's
    // pushes until the next list.
    Keeping::ReplacedWhole<std::vector<HostConversation>> inbox{};
    // The operators' latest broadcast, until the member dismisses it.
    std::optional<std::string> operatorNotice{};

    bool operator==(const OperatorsState&) const = default;
};

// What an admin action did: the server's sentence, and the codes it made (invites, resets).
struct AdminActionResult {
    std::string message;
    Keeping::ReplacedWhole<std::vector<std::string>> codes;

    bool operator==(const AdminActionResult&) const = default;
};

class Operators : public QObject, public StateHolder<Operators, OperatorsState> {
    Q_OBJECT
    Q_PROPERTY(bool isOperator READ isOperator NOTIFY isOperatorChanged)
    Q_PROPERTY(AdminWaiting adminWaiting READ adminWaiting NOTIFY adminWaitingChanged)
    Q_PROPERTY(std::optional<HostAccount> host READ host NOTIFY hostChanged)
    Q_PROPERTY(HostChats hostChats READ hostChats NOTIFY hostChatsChanged)
    Q_PROPERTY(std::optional<std::string> operatorNotice READ operatorNotice NOTIFY operatorNoticeChanged)

public:
    explicit Operators(ChatClient& session, QObject* parent = nullptr);

    static const std::vector<Lived<Operators>>& lifetimes();

    bool isOperator() const { return state_.isOperator; }
    const AdminWaiting& adminWaiting() const { return state_.adminWaiting; }
    const std::optional<HostAccount>& host() const { return state_.host; }
    const HostChats& hostChats() const { return state_.hostChats; }
    const std::vector<HostConversation>& inbox() const { return state_.inbox; }
    const std::optional<std::string>& operatorNotice() const { return state_.operatorNotice; }

    // Whether `name` is the service's own account.
    bool isHost(std::string_view name) const;

    void apply(const server::AdminWaiting& message);
    void apply(const server::Host& message);
    void apply(const server::HostMessageMessage& message);

    // Set by the session's sign-on (the welcome's capabilities) and its error handling.
    void setIsOperator(bool value) { assign(&State::isOperator, value, &Operators::isOperatorChanged); }
    // The main window clears the notice once it has shown it.
    void setOperatorNotice(const std::optional<std::string>& value) {
        assign(&State::operatorNotice, value, &Operators::operatorNoticeChanged);
    }
    void setHostChats(const HostChats& value) {
        assign(&State::hostChats, value, &Operators::hostChatsChanged);
    }
    // The inbox pane's answer to its query.
    void setInbox(const std::vector<HostConversation>& value) {
        assign(&State::inbox, value, &Operators::inboxChanged);
    }
    // The operators' inbox window opens a talk here, so that the server's messages in it grow it; it keeps
    // the newest lines as every conversation does. What the server pushed for the member before, while
    // the talk loaded or since an earlier opening stays in it beside `messages`, each message once and
    // all in time order.
    void openHostChat(const std::string& member, std::vector<HostMessage> messages);
    // The screenshot mode and tests name the service's account without a server.
    void setHost(const std::optional<HostAccount>& value) {
        assign(&State::host, value, &Operators::hostChanged);
    }

    // Completions: nothing on success or the sentence of the refusal; the admin requests end with
    // their answer or a refusal.
    using RefusalDone = ::velmorin::RefusalDone;
    using AdminDataDone = std::function<void(const Answer<AdminData>& answer)>;
    using AdminActionDone = std::function<void(const Answer<AdminActionResult>& answer)>;

    void report(const std::string& name, ReportReason reason, const std::string& note,
                const std::vector<ReportedLine>& evidence, const std::optional<std::string>& room,
                const std::optional<std::string>& share, RefusalDone done);
    // Without a signed-on session these end at once with "Not connected.".
    void admin(const AdminQuery& query, AdminDataDone done);
    void admin(const AdminAction& action, AdminActionDone done);

signals:
    void isOperatorChanged();
    void adminWaitingChanged();
    void hostChanged();
    // Every talk may differ: a whole replacement.
    void hostChatsChanged();
    // One message came to the end of the member's talk; nothing else in it changed.
    void hostMessageAppended(const std::string& member);
    // The member's talk lost its oldest lines to the bound: its lines are to be read again.
    void hostChatReplaced(const std::string& member);
    // A new list: every row may differ.
    void inboxChanged();
    // A pushed message became the last of the inbox's row at `row`; nothing else changed.
    void inboxRowChanged(int row);
    void operatorNoticeChanged();

private:
    friend struct SampleState;

    // The ids each open talk holds, so that a repeated push is found without reading the talk; made when
    // first needed and dropped whenever the talks are replaced or trimmed.
    std::unordered_set<int64_t>& heldIDs(const std::string& member, const std::vector<HostMessage>& messages);
    // Makes a pushed message the last of its member's inbox row, when the inbox lists the member.
    void followInInbox(const std::string& member, const HostMessage& message);
    // Keeps a push for a member whose talk isn't open.
    void hear(const std::string& member, const HostMessage& message);

    ChatClient& session_;
    // The ids each open talk holds, for the talks in `hostChats` only.
    Keeping::MemberKeyed<std::map<std::string, std::unordered_set<int64_t>>> heldIDs_;
    // The inbox's rows by the member's key, made when first needed and dropped with each new list, so
    // that a flood of pushes finds its row without reading the list.
    Keeping::ReplacedWhole<std::unordered_map<std::string, std::size_t>> inboxRows_;
};

} // namespace velmorin
