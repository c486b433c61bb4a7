#pragma once
// The member's group chats: the chats and the invitations to them, the lines of each chat whose
// window loaded its history, and who is typing where. Applies the server's group-chat messages and
// sends the member's group-chat requests.
//
// Changes are announced by what they touch: one chat added, changed or removed (by id), lines
// appended to or changed in one chat (its id and the rows), one chat's lines read afresh, the typers
// of one chat. `groupChatsChanged`, `groupChatLinesChanged` and `groupChatTypersChanged` are kept for
// whole replacements (the server's full list, a reset by lifetime, the setters for tests).
#include "clientkit/session/models/group_chat_log_marks.hpp"
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/records/group_chat_lines.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/records/unasked_keys.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/records/text/text_style.hpp"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmorin {

class ChatClient;
class Timer;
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

// Each invitation waits for an answer in the section that lists them all: past the bound a server is
// piling them up, and the oldest are let go, counted for the section to say so.
using GroupChatInviteList = Keeping::WaitingList<GroupChatInvite, 20>;

struct GroupChatsState {
    // The server's list at sign-on, the chats the member started, joined or changed, and the newest of
    // those the server told of unasked (`unaskedChats`).
    Keeping::MemberKeyed<GroupChatsByID> groupChats{};
    UnaskedKeys unaskedChats{};
    GroupChatInviteList groupChatInvites{};
    // By chat id: only the chats whose window asked for their history keep lines.
    Keeping::MemberKeyed<LinesByKey> groupChatLines{};
    // Only members of a chat `groupChats` holds are heard typing, and only there.
    Keeping::MemberKeyed<GroupChatTypers> groupChatTypers{};
    // The chats whose window is on screen: their news counts as read at once.
    Keeping::MemberKeyed<KeySet> visibleGroupChats{};

    bool operator==(const GroupChatsState&) const = default;
};

class GroupChats : public QObject, public StateHolder<GroupChats, GroupChatsState> {
    Q_OBJECT
    Q_PROPERTY(GroupChatsByID groupChats READ groupChats NOTIFY groupChatsChanged)
    Q_PROPERTY(
        std::vector<GroupChatInvite> groupChatInvites READ groupChatInvites NOTIFY groupChatInvitesChanged)
    Q_PROPERTY(LinesByKey groupChatLines READ groupChatLines NOTIFY groupChatLinesChanged)
    Q_PROPERTY(GroupChatTypers groupChatTypers READ groupChatTypers NOTIFY groupChatTypersChanged)

public:
    GroupChats(ChatClient& session, UserDefaults& defaults, std::shared_ptr<SoundPlayer> sounds,
               std::shared_ptr<Transcripts> transcripts, QObject* parent = nullptr);
    // Saves the chat-log marks still unsaved.
    ~GroupChats() override;

    // How many invitations may wait for an answer at once; one more lets the oldest go.
    static constexpr std::size_t maxWaitingInvites = GroupChatInviteList::most;
    // Of the chats the server tells of unasked (neither in its list nor an answer to the member), the
    // newest this many are kept; one more lets the oldest go. The chat log takes the lines of as many
    // new ones a day.
    static constexpr std::size_t keptUnaskedChats = Keeping::kept;
    // The least time between two saves of the chat-log marks.
    static constexpr std::chrono::seconds logMarksSaveInterval{1};

    static const std::vector<Lived<GroupChats>>& lifetimes();

    const GroupChatsByID& groupChats() const { return state_.groupChats; }
    // How many chats told of unasked were let go by the bound.
    uint64_t unaskedChatsLetGo() const { return state_.unaskedChats.letGo(); }
    const std::vector<GroupChatInvite>& groupChatInvites() const { return state_.groupChatInvites; }
    // How many invitations the bound let go since they were last listed whole.
    uint64_t invitesLetGo() const { return state_.groupChatInvites.letGo(); }
    const LinesByKey& groupChatLines() const { return state_.groupChatLines; }
    const GroupChatTypers& groupChatTypers() const { return state_.groupChatTypers; }
    // The chat's lines, or none while its history was never asked for.
    const std::vector<ChatLine>& linesOf(const std::string& chat) const;
    const std::set<std::string>& typersOf(const std::string& chat) const;
    // The chat's display title as this member sees it.
    OutsideWords title(const GroupChat& chat) const;

    void apply(const server::GroupChats& message);
    void apply(const server::GroupChatState& message);
    void apply(const server::GroupChatMessageMessage& message);
    void apply(const server::GroupChatInvite& message);
    void apply(const server::GroupChatLeft& message);
    void apply(const server::GroupChatHistory& message);
    void apply(const server::GroupChatTyping& message);

    // The chat as the server now has it (none when the server only said yes), or the refusal.
    using GroupChatDone = std::function<void(const Answer<std::optional<GroupChat>>& answer)>;

    void createGroupChat(const std::string& name, const std::vector<std::string>& members,
                         GroupChatDone done = {});
    void inviteToGroupChat(const std::string& chat, const std::string& name, GroupChatDone done = {});
    void renameGroupChat(const std::string& chat, const std::string& name, GroupChatDone done = {});
    void answerGroupChatInvite(const std::string& chat, bool accept);
    void muteGroupChat(const std::string& chat, bool muted);
    void leaveGroupChat(const std::string& chat);
    void sendToGroupChat(const std::string& chat, const std::string& text,
                         const std::vector<TextStyle::Span>& spans);
    // A chat's window came on screen: its lines are kept from now on, starting with its history.
    void loadGroupChatHistory(const std::string& id);
    // Tells the server how far the member has read, while the chat's window is on screen.
    void markGroupChatRead(const std::string& id);
    // The chat's window was shown or hidden: news in a shown chat is read at once.
    void windowShown(const std::string& id, bool shown);
    // Tells the chat whether the member is writing in it; nothing without a connection.
    void sendTyping(const std::string& chat, bool typing);

    // The member `number` changed their screen name: the chats they are in or invited to show the new one.
    void renameMember(int64_t number, const std::string& to);

    // The newest `limit` members' lines of a chat that may back a report, oldest first.
    std::vector<ReportedLine> groupChatEvidence(const std::string& chat, int64_t limit) const;

    // Filled without a server: by the screenshot mode and tests.
    void setGroupChatLines(const LinesByKey& value) {
        assign(&State::groupChatLines, value, &GroupChats::groupChatLinesChanged);
    }
    void setGroupChatInvites(const std::vector<GroupChatInvite>& value) {
        assign(&State::groupChatInvites, GroupChatInviteList(value), &GroupChats::groupChatInvitesChanged);
    }

signals:
    // Every chat may differ: a whole replacement.
    void groupChatsChanged();
    void groupChatAdded(const std::string& id);
    void groupChatChanged(const std::string& id);
    void groupChatRemoved(const std::string& id);
    // Every invitation may differ: a whole replacement.
    void groupChatInvitesChanged();
    // The invitation to the chat `id` came to the end of groupChatInvites() or left it; no other changed.
    void groupChatInviteChanged(const std::string& id);
    // Every chat's lines may differ.
    void groupChatLinesChanged();
    // Rows `first` to `last` (inclusive) of the chat's lines are new, at its end.
    void linesAppended(const std::string& chat, int first, int last);
    // Rows `first` to `last` (inclusive) of the chat's lines are new, among the others, which kept their
    // order; those that were at `first` and after now follow them.
    void linesInserted(const std::string& chat, int first, int last);
    // Rows `first` to `last` of the chat's lines read differently now; none came or went.
    void linesChanged(const std::string& chat, int first, int last);
    // The chat's lines are to be read afresh (also when they began or ended).
    void linesReplaced(const std::string& chat);
    // Every chat's typers may differ.
    void groupChatTypersChanged();
    void typersChanged(const std::string& chat);

private:
    friend struct SampleState;
    // What a request makes of an answer that is neither the chat nor a refusal: a failure with the
    // session's "couldn't read" sentence, or news the caller hears as a plain yes.
    enum class OtherAnswer { unreadable, passedOn };
    void request(const ClientMessage& message, GroupChatDone done,
                 OtherAnswer other = OtherAnswer::unreadable);
    void setGroupChats(const GroupChatsByID& value) {
        assign(&State::groupChats, value, &GroupChats::groupChatsChanged);
    }
    // One chat stored, or changed in place: announced by its id, only when it differs.
    void storeChat(const GroupChat& chat);
    // `change` edits the chat in place and says whether it changed anything.
    void changeChat(const std::string& id, const std::function<bool(GroupChat&)>& change);
    void removeChat(const std::string& id);
    // The chat is no longer the member's to see: it goes with its lines, typers and waiting window.
    void forgetChat(const std::string& id);
    void dropLines(const std::string& id);
    // Takes the invitation to the chat out of groupChatInvites(), announcing it when it was there; the id
    // is its own copy, as it may name one of the invitations.
    void dropInvite(std::string id);
    void changeTypers(const std::string& chat, const std::string& name, bool typing);
    // Whether the name is one of the chat's members, compared without regard to case.
    bool isMember(const std::string& chat, const std::string& name);
    // The member the chat lists under the name, compared without regard to case (group_chat_senders.cpp).
    std::optional<GroupChatMember> member(const std::string& chat, const std::string& name);
    // That member, or for a name the chat doesn't list the account the session holds for it.
    std::optional<GroupChatMember> heldMember(const std::string& chat, const std::string& name);
    // The records as shown: a line under a member's name from another account than the chat lists
    // under it is that account's, named with its number.
    std::vector<GroupChatMessage> withSendersChecked(const std::string& chat,
                                                     const std::vector<GroupChatMessage>& records);
    // Puts the identity warning before the first such line of each account the chat shows.
    void noteOtherAccounts(const std::string& chat, const std::vector<GroupChatMessage>& records);
    // Keeps only the chat's newest lines, merged history included; a trim is announced as a
    // replacement, and whether there was one.
    bool announcedTrim(const std::string& id, std::vector<ChatLine>& lines);
    void changeLine(const std::string& chat, std::size_t row, const std::function<void(ChatLine&)>& change);
    void received(const GroupChatMessage& record);
    // The open chat is marked read at the end of the event-loop turn, through its newest line then: a
    // burst of lines costs one mark, not one for each line.
    void markGroupChatReadSoon(const std::string& id);
    // Hands the records this run hasn't logged to the chat logs; their marks are saved after them.
    void log(const std::string& id, const std::vector<GroupChatMessage>& records,
             GroupChatLogMarks::Arrival arrival);
    // Each save rewrites the settings file: while lines come, at most one a second. The first mark after
    // a quiet second is saved at the end of its turn, later ones when the second is up; a kill in
    // between costs the lines of that second logged again, never one lost.
    void saveLogMarksSoon();
    void saveLogMarks();
    void merge(const std::string& id, const std::vector<GroupChatMessage>& records);

    ChatClient& session_;
    UserDefaults& defaults_;
    std::shared_ptr<SoundPlayer> sounds_;
    std::shared_ptr<Transcripts> transcripts_;
    // Each chat's member names case-folded, worked out once after the chat changes and dropped when it
    // does: a crowd's typing notices each cost one look-up, not a pass over the members.
    // Only for chats `groupChats` holds.
    Keeping::MemberKeyed<std::map<std::string, std::map<std::string, GroupChatMember>>> memberKeys_;
    // The server ids of each held chat's lines: built at the chat's first merge, kept up by merges and
    // dropped by any other change of its lines, so that a line costs a look-up, not a pass over the chat.
    Keeping::MemberKeyed<std::map<std::string, GroupChatLines::LineIDs>> lineIDs_;
    // The chats whose mark waits for the end of this event-loop turn.
    Keeping::MemberKeyed<std::set<std::string>> markedSoon_;
    GroupChatLogMarks logMarks_;
    StrangerKeeping::LogBudget unaskedLogged_{keptUnaskedChats};
    bool logMarksSaveQueued_ = false;
    // Made at the first save that has to wait for its second.
    std::unique_ptr<Timer> logMarksSave_;
    std::optional<std::chrono::nanoseconds> logMarksSavedAt_;
};

} // namespace velmorin
