#pragma once
// The member's one-to-one conversations: their lines by the other member's key, who is typing, how
// far each was read, the buzzes, where a renamed member's talk went, the IM windows that are open
// now and are reopened after the next sign-on, and the conversations (one-to-one and group chats)
// waiting for the member to open them because too many windows were open when their news came: the
// one bound on the windows the session opens on its own. Lines reach it through the session's IM flows;
// the member sends, buzzes, says they are typing, marks a talk read and gathers a report's evidence
// through it.
//
// Changes are announced by what they touch: lines appended to or changed in one conversation (its
// key and the rows), one conversation's lines replaced, a conversation added or removed. The whole
// `conversationsChanged` is kept for whole replacements (a reset by lifetime, setConversations()) and
// for changeConversations(), whose change may touch any conversation.
#include "clientkit/platform/recent_keys.hpp"
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/records/waiting_conversations.hpp"
#include "clientkit/session/session_state.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmorin {

class ChatClient;
class SoundPlayer;
class Transcripts;
struct ReportedLine;
class UserDefaults;

struct ConversationsState {
    // By the other member's name in lower case.
    LinesByKey conversations{};
    TypingPeers typing{};
    // How far each conversation was read, in milliseconds since 1970.
    ReadMarks markedRead{};
    KeyedNumber buzzes{};
    // Where a renamed member's conversation went, by the old key.
    RenamedKeys renamedKeys{};
    // The name a renamed member's conversation goes by, as the rename spelt it, by the new key: until
    // they write, nothing else in the session spells a stranger's new name.
    RenamedKeys renamedNames{};
    // Whether the newest IMs are asked of the server at sign-on.
    bool loadsRecentIMs{};
    // The `since` of the last history page asked for, so that a page that gets no further ends paging.
    std::optional<int64_t> historySince{};
    std::optional<int64_t> newestIMAt{};
    // The conversations already prefilled from the chat logs.
    KeySet recentLinesAdded{};
    Keeping::MemberKeyed<KeySet> openIMs{};
    // The outside networks' IM windows open now, by the names their windows are kept under.
    Keeping::MemberKeyed<KeySet> openOutsideIMs{};
    // Conversations and group chats whose window the session would have opened (news came, or the
    // window was open at the last quit) but did not, because too many were open; until the member opens them.
    WaitingConversations waiting{};
    // How many strangers' conversations stopped waiting by the one keeping rule, unopened: the Window
    // menu says "and 12,345 more".
    uint64_t waitingDropped{};
    // The accounts with saved IM windows that this run reopened.
    Keeping::MemberKeyed<KeySet> reopenedIMs{};
    // The account the saved IM windows are filed under: "name@host".
    std::string imAccount{};

    bool operator==(const ConversationsState&) const = default;
};

class Conversations : public QObject, public StateHolder<Conversations, ConversationsState> {
    Q_OBJECT
    Q_PROPERTY(LinesByKey conversations READ conversations NOTIFY conversationsChanged)
    Q_PROPERTY(TypingPeers typing READ typing NOTIFY typingChanged)
    Q_PROPERTY(ReadMarks markedRead READ markedRead NOTIFY markedReadChanged)
    Q_PROPERTY(KeyedNumber buzzes READ buzzes NOTIFY buzzesChanged)
    Q_PROPERTY(RenamedKeys renamedKeys READ renamedKeys NOTIFY renamedKeysChanged)
    Q_PROPERTY(bool loadsRecentIMs READ loadsRecentIMs NOTIFY loadsRecentIMsChanged)
    Q_PROPERTY(WaitingConversations waiting READ waiting NOTIFY waitingChanged)

public:
    Conversations(ChatClient& session, UserDefaults& defaults, std::shared_ptr<Transcripts> transcripts,
                  std::shared_ptr<SoundPlayer> sounds, QObject* parent = nullptr);

    static const std::vector<Lived<Conversations>>& lifetimes();

    const LinesByKey& conversations() const { return state_.conversations; }
    const TypingPeers& typing() const { return state_.typing; }
    const ReadMarks& markedRead() const { return state_.markedRead; }
    const KeyedNumber& buzzes() const { return state_.buzzes; }
    const RenamedKeys& renamedKeys() const { return state_.renamedKeys; }
    // The name the last rename to `key` gave, when a rename led a conversation there.
    std::optional<std::string> renamedName(const std::string& key) const;
    bool loadsRecentIMs() const { return state_.loadsRecentIMs; }
    const WaitingConversations& waiting() const { return state_.waiting; }
    uint64_t waitingDropped() const { return state_.waitingDropped; }
    // Whether the one-to-one conversation under `key` waits for the member to open it.
    bool waits(const std::string& key) const;

    // The key a conversation is under now, following renames.
    std::string currentKey(std::string_view key) const;
    const std::vector<ChatLine>& linesOf(const std::string& key) const;
    // Whether a line of the conversation carries the server's identifier.
    bool holdsServerID(const std::string& key, const std::string& id);
    void startConversation(const std::string& key);
    // The IM window reports that it was shown or closed. The saved list of open windows is written
    // once, at the end of the event-loop turn, however many windows opened or closed in it.
    void imWindowOpened(const std::string& name);
    void imWindowClosed(const std::string& name);
    // An open IM window now shows the conversation under `to`, its member's new name.
    void imWindowMoved(const std::string& from, const std::string& to);
    // The session opens IM and group-chat windows the member did not ask for (a message, a buzz,
    // offline messages, a group chat's line, windows coming back at sign-on) only while fewer than
    // this many of the two kinds are open together: a flood of senders or chats costs bounded windows
    // and memory. The rest wait in `waiting`; nothing of theirs is lost.
    static constexpr std::size_t unaskedWindows = 20;
    // The last places are a buddy's: anyone else's conversation, and a group chat, opens only while
    // fewer than this many are open, so that strangers never stand between the member and a friend.
    static constexpr std::size_t strangersWindows = 15;
    // Opens or brings forward the IM window with `name` (or the group chat's window) on the session's
    // behalf, or lets its conversation wait when its places are taken.
    void openUnasked(const std::string& name);
    void openUnaskedGroupChat(const std::string& id);
    // An outside network's IM (an `outsideIM` naming its window) takes the same places: a buddy's of
    // that account the buddies' places, anyone else's the strangers'.
    void openUnaskedOutside(const WaitingConversation& conversation);
    // An outside network's IM window, by the name it is kept under, was shown or closed.
    void outsideIMWindowOpened(const std::string& target);
    void outsideIMWindowClosed(const std::string& target);
    // The conversation's window was shown: it waits no longer.
    void stopWaiting(const WaitingConversation& conversation);
    // The conversation's lines were dropped by the keeping rule: one waiting stops waiting, counted in
    // waitingDropped(), as the session's own strangers are.
    void droppedUnseen(const WaitingConversation& conversation);
    // A member who waits changed their name: the conversation waits on under the new key, listed by `name`.
    void renameWaiting(const std::string& from, const std::string& to, const std::string& name);
    // Forgets the saved IM windows of every account (at a quit that does not keep windows).
    static void forgetOpenIMs(UserDefaults& defaults);

    // Sending, typing, buzzes, read marks and the lines that back a report (conversations_requests.cpp).
    // Shows the member's line at once and sends it (the session's IM flow, sealed end to end when
    // both sides can).
    void sendIM(const std::string& to, const std::string& text, const std::vector<TextStyle::Span>& spans);
    // Tells the other member whether the member is typing to them; nothing without a connection.
    void sendTyping(const std::string& to, bool typing);
    // The lines the report windows attach.
    static constexpr int64_t evidenceLines = 20;
    void buzz(const std::string& name);
    // The key of the conversation to open for writing to the account of that name and number, as a
    // profile's Send Message asks: never a conversation with another account behind the name.
    std::string conversationWith(const std::string& name, int64_t number);
    // The conversation (by key) was seen up to its newest line from the server.
    void markRead(const std::string& key);
    int64_t unreadCount(const std::string& key) const;
    // The newest `limit` lines that may back a report, oldest first.
    std::vector<ReportedLine> evidence(const std::string& with, int64_t limit) const;

    // Replaced whole (windows, the screenshot mode, tests); new conversations are prefilled from the
    // chat logs.
    void setConversations(const LinesByKey& value);
    // Changes the conversations in place: always notifies the whole, then prefills new ones from the
    // chat logs. For a change that may touch several conversations; one conversation's change is
    // changeLines().
    void changeConversations(const std::function<void(LinesByKey&)>& change);
    // A conversation keeps its newest lines in memory by the one rule of `KeptLines`, announcing a trim
    // as a replacement. The server identifiers that tell a repeat are those of the lines kept.
    static constexpr std::size_t keptLines = KeptLines::keptLines;
    static constexpr std::size_t trimmedLines = KeptLines::trimmedLines;
    // The one keeping rule (stranger_keeping.hpp). A conversation the member can't see (no IM window,
    // not a buddy's, nobody typing) is let go from memory, at the end of the event-loop turn, once this
    // many conversations had news after it; one that waited waits on, marked. When the chat log holds
    // its every line and gives them back, opening it reads them back from the day files they went to.
    // When the logs keep no IMs it is dropped, and stops waiting, counted. Otherwise (a line is the
    // client's own, or the log took no more strangers today) its lines are kept packed, a few bytes over
    // their texts, until it is opened or has news, for as many again; past them the oldest is dropped.
    // Of the strangers' conversations waiting, as many wait; the oldest past them stop waiting, counted.
    static constexpr std::size_t keptUnseen = StrangerKeeping::kept;
    // Buzz counts are kept for the open IM windows, which shake when theirs changes, and for this many
    // of the newest others.
    static constexpr std::size_t keptBuzzes = StrangerKeeping::kept;
    // Adds one line at the end of one conversation, at a cost that does not grow with its length.
    void appendLine(const std::string& key, const ChatLine& line);
    // Changes the line with the id in place (its delivery, say): one row's change. False when the
    // conversation holds no such line.
    bool changeLine(const std::string& key, const QUuid& id, const std::function<void(ChatLine&)>& change);
    // Changes one conversation's lines as a whole (removes, sorts, prefills): it is announced as
    // replaced, and a conversation met for the first time as added.
    void changeLines(const std::string& key, const std::function<void(std::vector<ChatLine>&)>& change);
    // A system line in the conversation with `name`, left by a request of the member's.
    void note(const std::string& name, Sentence text);
    // Why what the conversation with `name` would do by the name (block, warn, report, challenge)
    // mustn't be done: the name leads to another account than the conversation is with.
    std::optional<std::string> byNameRefusal(const std::string& name) const;
    // A conversation let go with its lines packed is back in memory whole, as a conversation added;
    // nothing for one that wasn't. Whatever reads or changes a conversation's lines through the state
    // (a rename) brings it back first; the requests here do it themselves.
    void bringBack(const std::string& key);
    // Whether the conversation under `key` is let go with its lines packed.
    bool holdsPacked(const std::string& key) const { return packed_.contains(key); }
    // Gives every conversation not given them yet its recent lines from the chat log.
    void addRecentLines();
    void saveOpenIMs();
    void reopenIMs();

    // Changed by the session's IM flows; windows and tests set them as well.
    void setTyping(const KeySet& value) {
        TypingPeers typing;
        for (const std::string& key : value) {
            typing.insert(key);
        }
        assign(&State::typing, typing, &Conversations::typingChanged);
    }
    void setTypingOf(const std::string& key, bool typing);
    void setMarkedRead(const ReadMarks& value) {
        assign(&State::markedRead, value, &Conversations::markedReadChanged);
    }
    // Moves the read mark of `key` forward to `at`; never back.
    void raiseMark(const std::string& key, int64_t at);
    void setBuzzes(const KeyedNumber& value) { assign(&State::buzzes, value, &Conversations::buzzesChanged); }
    void addBuzz(const std::string& key);
    void setRenamedKeys(const KeyedText& value) {
        RenamedKeys keys;
        for (const auto& [from, to] : value) {
            keys.put(from, to);
        }
        setRenamedKeys(std::move(keys));
    }
    void setRenamedKeys(RenamedKeys value) {
        assign(&State::renamedKeys, std::move(value), &Conversations::renamedKeysChanged);
    }
    // Changes the links from former names in place; `change` says whether it changed them, and only
    // then are they announced: a rename costs what it touches, not a copy of every link.
    void changeRenamedKeys(const std::function<bool(RenamedKeys&)>& change) {
        if (change(state_.renamedKeys)) {
            emit renamedKeysChanged();
        }
    }
    // The lines under `from` go on under `to`, before any `to` already had: the one conversation that
    // changed is announced, not every conversation.
    void moveLines(const std::string& from, const std::string& to);
    // The conversation under `from` goes on under `name`'s key, spelt as `name`.
    void nameRenamed(const std::string& from, const std::string& name);
    void setLoadsRecentIMs(bool value) {
        assign(&State::loadsRecentIMs, value, &Conversations::loadsRecentIMsChanged);
    }
    void setHistorySince(std::optional<int64_t> since) { state_.historySince = since; }
    void noteIMAt(int64_t at) { state_.newestIMAt = std::max(state_.newestIMAt.value_or(0), at); }
    void setImAccount(const std::string& account) { state_.imAccount = account; }
    void markPrefilled(const std::string& key) { state_.recentLinesAdded.insert(key); }

signals:
    // Every conversation may differ: a whole replacement.
    void conversationsChanged();
    // Rows `first` to `last` (inclusive) of the conversation under `key` are new, at its end.
    void linesAppended(const std::string& key, int first, int last);
    // Rows `first` to `last` of the conversation read differently now; none came or went.
    void linesChanged(const std::string& key, int first, int last);
    // The conversation's lines are to be read afresh.
    void linesReplaced(const std::string& key);
    void conversationAdded(const std::string& key);
    void conversationRemoved(const std::string& key);
    // Anyone may have started or stopped typing: a whole replacement.
    void typingChanged();
    // The peer under `key` started or stopped typing; nobody else did.
    void peerTypingChanged(const std::string& key);
    void markedReadChanged();
    void buzzesChanged();
    void renamedKeysChanged();
    void loadsRecentIMsChanged();
    // A conversation began or stopped waiting.
    void waitingChanged();

private:
    // The lines go before those the conversation under `key` holds; whether it is new.
    bool putBefore(const std::string& key, std::vector<ChatLine> lines);
    // Recent lines for one conversation met for the first time, or for those keys not given them yet.
    void addRecentLinesTo(const std::string& key);
    void fillRecentLines(std::vector<std::string> fresh);
    // The end of the account's talks also drops their index of server identifiers.
    void conversationsEnded();
    void buzzesEnded();
    // The conversation had news: the oldest of those past `keptUnseen` that the member can't see are let
    // go at the end of this event-loop turn.
    void letGoSoon(const std::string& key);
    void letGoUnseen();
    // How a conversation is let go: read back from the chat log when opened, which reads the recent days
    // and the days outside them that its lines went to (`alsoOn`), or kept packed.
    struct LetGo {
        bool packs = false;
        std::vector<Date> alsoOn;
    };
    // Nothing when the member may see the conversation, or it holds a line still being sent.
    std::optional<LetGo> howToLetGo(const std::string& key, Date now) const;
    // The days outside the recent ones that reading the conversation back must read, when the chat log
    // holds its every line.
    std::optional<std::vector<Date>> logDaysOf(const std::string& key, const std::vector<ChatLine>& lines,
                                               Date now) const;
    // The conversation let go with nothing kept of it: it no longer waits, counted.
    void dropped(const std::string& key);
    // The strangers' conversations waiting past the bound stop waiting, counted.
    void boundWaiting();
    // Whether an IM window shows the conversation under `key`.
    bool shownInWindow(const std::string& key) const;
    // saveOpenIMs() at the end of this event-loop turn.
    void saveOpenIMsSoon();
    // Opens the window through `opener` with `value`, unless it is not open and every place this
    // conversation may take is: then it waits.
    void openUnasked(const WaitingConversation& conversation, bool open, bool buddy,
                     const WindowOpener& opener, const std::string& value);
    // The IM (Velmorin's and the outside networks') and group-chat windows open now.
    std::size_t openWindows() const;

    ChatClient& session_;
    UserDefaults& defaults_;
    std::shared_ptr<Transcripts> transcripts_;
    std::shared_ptr<SoundPlayer> sounds_;
    // The server identifiers in each conversation, by key: built on first use, kept up by
    // appendLine() and dropped by any other change of the conversations.
    std::map<std::string, KeySet> serverIDs_;
    // The conversations by their latest news, and the buzz counts by their latest buzz.
    RecentKeys byNews_;
    RecentKeys byBuzz_;
    // Conversations that had a line while the chat logs didn't keep IMs, or that came back from being
    // packed: the log may lack their lines, so they are packed when let go.
    KeySet unlogged_;
    // Conversations let go with lines outside the days opening one reads back: the days those lines went
    // to, for the newest let go.
    Keeping::KeptMap<std::string, std::vector<Date>> readBackOn_{keptUnseen};
    // The lines of the conversations let go packed, by key, the newest packed kept.
    Keeping::KeptMap<std::string, std::string> packed_{keptUnseen};
    // The open IM windows' names lower-cased, and the names they were made from.
    mutable Keeping::MemberKeyed<KeySet> openKeys_;
    mutable Keeping::MemberKeyed<KeySet> openKeysOf_;
    bool saveQueued_ = false;
    bool letGoQueued_ = false;
};

} // namespace velmorin
