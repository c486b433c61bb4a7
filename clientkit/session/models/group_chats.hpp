#pragma once
// The member's group chats: the chats and the invitations to them, the lines of each chat whose
// window loaded its history, and who is typing where. Applies the server's group-chat messages and
// sends the member's group-chat requests.
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/records/text/text_style.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class ChatClient;
class ClientMessage;
class SoundPlayer;
class Transcripts;
class UserDefaults;
struct GroupChatMessage;
namespace server {
struct GroupChatHistory;
struct GroupChatInvite;
struct GroupChatLeft;
struct GroupChatMessageMessage;
struct GroupChatState;
struct GroupChatTyping;
struct GroupChats;
} // namespace server

struct GroupChatsState {
    GroupChatsByID groupChats{};
    std::vector<GroupChatInvite> groupChatInvites{};
    // By chat id: only the chats whose window asked for their history keep lines.
    LinesByKey groupChatLines{};
    GroupChatTypers groupChatTypers{};
    // The chats whose window is on screen: their news counts as read at once.
    KeySet visibleGroupChats{};

    bool operator==(const GroupChatsState&) const = default;
};

class GroupChats : public QObject, public StateHolder<GroupChats, GroupChatsState> {
    Q_OBJECT
    Q_PROPERTY(GroupChatsByID groupChats READ groupChats NOTIFY groupChatsChanged)
    Q_PROPERTY(std::vector<GroupChatInvite> groupChatInvites READ groupChatInvites NOTIFY groupChatInvitesChanged)
    Q_PROPERTY(LinesByKey groupChatLines READ groupChatLines NOTIFY groupChatLinesChanged)
    Q_PROPERTY(GroupChatTypers groupChatTypers READ groupChatTypers NOTIFY groupChatTypersChanged)

public:
    GroupChats(ChatClient& session, UserDefaults& defaults, std::shared_ptr<SoundPlayer> sounds,
               std::shared_ptr<Transcripts> transcripts, QObject* parent = nullptr);

    static const std::vector<Lived<GroupChats>>& lifetimes();

    const GroupChatsByID& groupChats() const { return state_.groupChats; }
    const std::vector<GroupChatInvite>& groupChatInvites() const { return state_.groupChatInvites; }
    const LinesByKey& groupChatLines() const { return state_.groupChatLines; }
    const GroupChatTypers& groupChatTypers() const { return state_.groupChatTypers; }

    void apply(const server::GroupChats& message);
    void apply(const server::GroupChatState& message);
    void apply(const server::GroupChatMessageMessage& message);
    void apply(const server::GroupChatInvite& message);
    void apply(const server::GroupChatLeft& message);
    void apply(const server::GroupChatHistory& message);
    void apply(const server::GroupChatTyping& message);

    // The chat as the server now has it (none when the server only said yes), or the refusal.
    using GroupChatDone = std::function<void(const Answer<std::optional<GroupChat>>& answer)>;

    void createGroupChat(const std::string& name, const std::vector<std::string>& members, GroupChatDone done = {});
    void inviteToGroupChat(const std::string& chat, const std::string& name, GroupChatDone done = {});
    void renameGroupChat(const std::string& chat, const std::string& name, GroupChatDone done = {});
    void answerGroupChatInvite(const std::string& chat, bool accept);
    void muteGroupChat(const std::string& chat, bool muted);
    void leaveGroupChat(const std::string& chat);
    void sendToGroupChat(const std::string& chat, const std::string& text, const std::vector<TextStyle::Span>& spans);
    // A chat's window came on screen: its lines are kept from now on, starting with its history.
    void loadGroupChatHistory(const std::string& id);
    // Tells the server how far the member has read, while the chat's window is on screen.
    void markGroupChatRead(const std::string& id);
    // The chat's window was shown or hidden: news in a shown chat is read at once.
    void windowShown(const std::string& id, bool shown);

    // The newest `limit` members' lines of a chat that may back a report, oldest first.
    std::vector<ReportedLine> groupChatEvidence(const std::string& chat, int64_t limit) const;

    // Filled without a server: by the screenshot mode and tests.
    void setGroupChatLines(const LinesByKey& value) { assign(&State::groupChatLines, value, &GroupChats::groupChatLinesChanged); }
    void setGroupChatInvites(const std::vector<GroupChatInvite>& value) {
        assign(&State::groupChatInvites, value, &GroupChats::groupChatInvitesChanged);
    }

signals:
    void groupChatsChanged();
    void groupChatInvitesChanged();
    void groupChatLinesChanged();
    void groupChatTypersChanged();

private:
    void request(const ClientMessage& message, GroupChatDone done);
    void setGroupChats(const GroupChatsByID& value) { assign(&State::groupChats, value, &GroupChats::groupChatsChanged); }
    void setGroupChatTypers(const GroupChatTypers& value) { assign(&State::groupChatTypers, value, &GroupChats::groupChatTypersChanged); }
    void received(const GroupChatMessage& record);
    void log(const std::string& id, const std::vector<GroupChatMessage>& records);
    void merge(const std::string& id, const std::vector<GroupChatMessage>& records);

    ChatClient& session_;
    UserDefaults& defaults_;
    std::shared_ptr<SoundPlayer> sounds_;
    std::shared_ptr<Transcripts> transcripts_;
};

} // namespace velmorin
