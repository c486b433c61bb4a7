#pragma once
// The driver of one outside-network account: it makes the account's OSCAR or TOC session for each
// sign-on, carries out what the session asks (connections, bytes, links, events) in order over plain
// TCP, keeps the connection alive, signs on again after a drop, and keeps the observed buddy list,
// presence, conversations, icons and infos that the windows show. Main thread only.
#include "clientkit/outside/outside_requests.hpp"
#include "clientkit/platform/recent_keys.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/records/chat_line.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/session_services.hpp"
#include "oscar/session/aim_session.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/records/outside/network_account.hpp"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

class QTcpSocket;

namespace velmorin {

class Networks;
class SoundPlayer;

// What the connections of one store share: where sounds and chat-log lines go, the clocks, and how a
// sign-on's protocol session is made.
struct NetworkServices {
    struct Identity {
        std::string name;
        uint16_t major = 0, minor = 0, point = 0, build = 0;
    };
    using SessionMaker = std::function<std::unique_ptr<AIMSession>(AIMProtocol, const NetworkAccount&,
                                                                   const std::string& password)>;

    std::shared_ptr<SoundPlayer> sounds;
    std::shared_ptr<Transcripts> transcripts;
    // Keep-alive, retry and the miss report; none means none of them runs.
    Timers* timers = nullptr;
    // The time lines carry and retry times are shown in.
    std::function<Date()> clock = [] { return std::chrono::system_clock::now(); };
    // The OSCAR or TOC engine for the account's protocol by default.
    SessionMaker makeSession;

    // "Velmorin " + the marketing version, its first three numbers, and the build number.
    static Identity clientIdentity();
    static std::unique_ptr<AIMSession> standardSession(AIMProtocol kind, const NetworkAccount& account,
                                                       const std::string& password);
};

struct NetworkConnectionState {
    enum class Kind { connecting, failed, offline, online };

    Kind kind = Kind::offline;
    // The progress text while connecting, the reason of a failure: the session's words, with the names
    // and the server's own words in them as outside pieces.
    Sentence text;
    // When a failed account signs on again by itself.
    std::optional<Date> retryAt;

    static NetworkConnectionState connecting(Sentence text) {
        return {Kind::connecting, std::move(text), {}};
    }
    static NetworkConnectionState failed(Sentence reason, std::optional<Date> retryAt = std::nullopt) {
        return {Kind::failed, std::move(reason), retryAt};
    }
    static NetworkConnectionState offline() { return {}; }
    static NetworkConnectionState online() { return {Kind::online, {}, {}}; }
    bool operator==(const NetworkConnectionState&) const = default;
};

// One Get Info request: loaded, unavailable with why, or still loading.
struct NetworkInfo {
    struct Unavailable {
        Sentence reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    std::variant<OSCARInfo, Unavailable, Loading> value;
    bool operator==(const NetworkInfo&) const = default;
};

class NetworkConnection : public QObject {
    Q_OBJECT

public:
    using State = NetworkConnectionState;
    using Info = NetworkInfo;

    // The moment on the clock the connection was given: its lines' times and its retry are on it.
    Date now() const;

    static constexpr std::string_view needsPasswordText =
        "Enter this account's password in Settings → Accounts.";
    static constexpr std::string_view signedOffText = "Signed off.";
    static constexpr std::string_view keyringUnreadableText =
        "Couldn't read this account's password from the keyring.";
    // A sign-on whose server has sent nothing for this long is given up, as a lost connection is. It
    // counts from the last bytes read, not from the start: a server that floods ahead of completing the
    // sign-on is answering, and what it sent waits to be handled.
    static constexpr std::chrono::seconds signOnTimeout{60};
    static constexpr std::string_view signOnTimedOutText = "No answer in 60 seconds";
    // Get Info, an IM and an icon asked of the network end by then when it gives no answer
    // (outside_requests.hpp); the info and the IM then say so.
    static constexpr std::chrono::seconds answerTimeout = OutsideRequests::answerTimeout;
    // Why a request the network never answered ended: "No answer from DEDE in 60 seconds."
    Sentence noAnswerText() const;
    // What a socket may hold of ours that the other side hasn't taken. A server that reads none of it
    // (while it floods us with IMs to answer, say) is let go past it, with this as the problem line.
    static constexpr qint64 writeBufferMost = 4 * 1024 * 1024;
    static constexpr std::string_view notReadingText =
        "The server stopped taking what this computer sends, so the connection was closed.";

    NetworkConnection(NetworkAccount account, Networks& networks,
                      std::shared_ptr<const NetworkServices> services, QObject* parent = nullptr);
    // A connection without a store or session, whose observed values are set directly: for the
    // views' tests and benches.
    NetworkConnection(NetworkAccount account, std::string screenName, QObject* parent = nullptr);
    ~NetworkConnection() override;

    // Keys of buddies, conversations, typing, icons and infos are OSCAR::normalize'd screen names.
    const QUuid& id() const { return id_; }
    const NetworkAccount& account() const { return account_; }
    // The account's service as rows, titles and menus name it, told apart from the store's other
    // accounts on the same host (NetworkAccount::serviceLabel).
    std::string serviceLabel() const;
    const State& state() const { return state_; }
    const std::string& screenName() const { return screenName_; }
    const std::vector<OSCARGroup>& groups() const { return groups_; }
    const std::map<std::string, OSCARBuddy>& buddies() const { return buddies_; }
    const std::map<std::string, std::vector<ChatLine>>& conversations() const { return conversations_; }
    const Keeping::KeptSet<std::string>& typing() const { return typing_; }
    const std::optional<Sentence>& problem() const { return problem_; }
    const std::optional<std::string>& awayMessage() const { return awayMessage_; }
    bool invisible() const { return invisible_; }
    // Icon files by key.
    const std::map<std::string, QString>& icons() const { return icons_; }
    const std::map<std::string, Info>& infos() const { return infos_; }
    int retryAttempt() const { return retryAttempt_; }

    bool isOnline() const { return state_.kind == State::Kind::online; }
    // Whether a window may say that messages to this offline buddy will be delivered when they sign on:
    // an OSCAR server keeps them (a TOC one never does), unless it refused to keep the last one sent for
    // this buddy (a name with no account can't be kept for).
    bool keepsForOffline(const std::string& key) const {
        return account_.kind == AIMProtocol::oscar && !refusedKeeping_.contains(key);
    }
    // Connecting, online, or failed with an automatic sign-on pending.
    bool isSignedOnOrTrying() const;

    // The store replaces the account when it is edited.
    void setAccount(NetworkAccount account);

    void signOn(const std::string& password);
    void signOff();
    void needsPassword();
    // The keyring could not be read (locked or missing): a failure without a retry, like a missing
    // password, but saying so.
    void passwordUnreadable();
    void setStatus(const std::optional<std::string>& away, bool invisible);
    void setIdle(const std::optional<Date>& since);
    void setProfile(const std::string& profile);
    void setIcon(const std::optional<QByteArray>& icon);

    // Conversations and the server-side buddy list.
    void sendIM(const std::string& key, const std::string& text);
    void startConversation(const std::string& key);
    std::string displayName(const std::string& key) const;
    // Why nothing the member asks of the network can go now: the account isn't signed on.
    Sentence notSignedOnText() const;
    void setTyping(const std::string& key, bool typing);
    // A window stopped showing the conversation: it may be let go from memory again.
    void conversationClosed(const std::string& key);
    // The conversations of senders off the buddy list that no window shows go by the one keeping rule:
    // kept in memory for this many with the newest news; an older one whose every line is in the chat log
    // is let go and read back from the log when a window shows it, any other dropped, so that a flood of
    // strangers costs bounded memory (network_connection_strangers.cpp).
    static constexpr std::size_t keptStrangers = StrangerKeeping::kept;
    // Whether the conversation under `key` is let go, its lines in the chat log only.
    bool holdsInLogOnly(const std::string& key) const { return inLogOnly_.contains(key); }
    void fetchInfo(const std::string& key);
    // Why the add couldn't go to the server (the account isn't on, the list is too large); none when
    // it went.
    [[nodiscard]] std::optional<Sentence> addBuddy(const std::string& name,
                                                   const std::optional<std::string>& group);
    void removeBuddy(const std::string& key);
    void moveBuddy(const std::string& key, const std::string& group);
    void renameGroup(const std::string& from, const std::string& to);
    // The member dismissed the problem line.
    void clearProblem() { setProblem(std::nullopt); }

    // For views' tests and benches without a session.
    void setOnline(bool online);
    void setGroups(std::vector<OSCARGroup> groups);
    void setBuddies(std::map<std::string, OSCARBuddy> buddies);
    void showProblem(Sentence problem) { setProblem(std::move(problem)); }

signals:
    void accountChanged();
    void stateChanged();
    void screenNameChanged();
    void groupsChanged();
    void buddiesChanged();
    // A line was appended to the conversation of the key, or its delivery changed.
    void lineAppended(const QString& key, const QUuid& line);
    void lineChanged(const QString& key, const QUuid& line);
    // An empty conversation was started under the key.
    void conversationStarted(const QString& key);
    // A let-go conversation's lines came back from the chat log: its lines are to be read again.
    void conversationReadBack(const QString& key);
    void typingChanged(const QString& key);
    void problemChanged();
    void awayMessageChanged();
    void invisibleChanged();
    void iconChanged(const QString& key);
    void infoChanged(const QString& key);
    void keepsForOfflineChanged();

private:
    // The most read from a socket at once.
    static constexpr qint64 largestRead = 65536;
    // Tests hand a connection its session's outputs directly.
    friend struct NetworkConnectionProbe;

    struct Socket {
        QTcpSocket* socket = nullptr;
        uint64_t serial = 0;
    };
    struct Pending {
        std::string key;
        QUuid line;
        // Sent for a buddy on the list who is offline: its answer says whether the server keeps such IMs.
        bool forOffline = false;
    };
    // The main connection ended behind the outputs read before the end.
    struct Ended {
        uint64_t serial = 0;
        std::optional<std::string> error;
    };
    using Received = std::variant<OSCAROutput, Ended>;

    // Sign-on, outputs, sockets, keep-alive and retry.
    void perform(const Outputs& outputs);
    void open(const std::string& host, uint16_t port);
    void openLink(LinkID link, const std::string& host, uint16_t port);
    Socket makeSocket();
    static void start(const Socket& socket, const std::string& host, uint16_t port);
    // Reads the main connection and carries out what its bytes ask, a slice a turn of the event loop
    // (network_connection_reading.cpp).
    void handleSlice();
    void askSlice();
    // Whether reading waits for the chat logs to catch up with what it fed them; the next slice is
    // asked for once they have.
    bool waitsForLogs();
    // Writes to the main connection or a link; one whose peer leaves too much of ours unread is let go.
    void send(const Bytes& bytes);
    void sendLink(LinkID link, const Bytes& bytes);
    void mainEnded(uint64_t serial, std::optional<std::string> error);
    void readLink(LinkID link, uint64_t serial);
    void linkEnded(LinkID link, uint64_t serial, std::optional<std::string> error);
    bool isCurrent(uint64_t serial) const;
    bool isCurrentLink(LinkID link, uint64_t serial) const;
    void closeMain();
    void drop(const Socket& socket);
    void startKeepAlive();
    // (Re)starts the sign-on's deadline while the session is not online yet.
    void armSignOnDeadline();
    void signOnTimedOut();
    void signedOff(const std::optional<Sentence>& reason);
    void stop();
    // Runs a buddy-list edit of the session; an edit too large to write becomes the problem. Gives why
    // it didn't run, none when it did.
    std::optional<Sentence> edit(const std::function<Outputs(AIMSession&)>& call);

    // Events and conversations.
    void handle(const OSCAREvent& event);
    // Takes a pending IM out of `sending_`; none when it was already settled.
    std::optional<Pending> settle(uint64_t message);
    // The IM still sending, or one already shown as sent that the network refused after all.
    std::optional<Pending> refused(uint64_t message);
    void signedOnAs(const std::string& name);
    // Notes how a buddy's name is spelled, and gives the spelling to show for a name the network sent: a
    // name written in its normalised form says nothing of how the buddy spells it, so the spelling held
    // for its key stays.
    void noteSpelling(const std::string& name);
    std::string spelled(const std::string& name) const;
    void received(const OSCARMessage& message);
    void buddyChanged(const OSCARBuddy& given);
    void lookUpIcon(const OSCARBuddy& buddy);
    void iconArrived(const Bytes& hash, const Bytes& data);
    void setDelivery(const ChatLine::Delivery& delivery, const std::string& key, const QUuid& line);
    void append(const std::string& key, ChatLine line);
    // The bound on strangers' conversations in memory (network_connection_strangers.cpp).
    void noteNews(const std::string& key);
    void forgetNews(const std::string& key);
    bool letGo(const std::string& key);
    void readBack(const std::string& key);
    void record(const ChatLine& line, const std::string& key);
    // Where the conversation's lines are logged.
    Transcripts::IM logOf(const std::string& key) const;
    void play(SoundEvent sound);
    void setState(State state);
    void setProblem(std::optional<Sentence> problem);
    void setTypingEntry(const std::string& key, bool typing);
    void setIconFile(const std::string& key, std::optional<QString> file);
    void setInfo(const std::string& key, Info info);
    // The network's answer to a Get Info: kept only under a key that was asked about.
    void answerInfo(const std::string& key, Info info);
    // The server's word on an IM sent for keeping to the buddy under `key`.
    void keptForOffline(const std::string& key, bool kept);
    // A request the network gave no answer to in time: the window that asked says so.
    void requestRanOut(const OutsideRequests::Request& request);

    QUuid id_;
    NetworkAccount account_;
    State state_;
    std::string screenName_;
    // The member's server-side list, replaced whole as the session reads it (its length bounded there).
    Keeping::ReplacedWhole<std::vector<OSCARGroup>> groups_;
    Keeping::MemberKeyed<std::map<std::string, OSCARBuddy>> buddies_;
    std::map<std::string, std::vector<ChatLine>> conversations_;
    // How each buddy met spells their name, kept across sign-off so that a window keeps its title once
    // the list is gone: the newest kept.
    Keeping::KeptMap<std::string, std::string> spellings_;
    // Keys whose conversation a window shows.
    Keeping::MemberKeyed<std::set<std::string>> shown_;
    // Strangers' conversations in memory that no window shows, by their newest news.
    RecentKeys strangers_;
    // Let-go conversations and the times of their lines, which name the day files they went to, the
    // newest let go kept: an older one is found in the chat-log browser.
    Keeping::KeptMap<std::string, std::vector<Date>> inLogOnly_{keptStrangers};
    // Typing from strangers as well as buddies: the newest kept.
    Keeping::KeptSet<std::string> typing_;
    std::optional<Sentence> problem_;
    std::optional<std::string> awayMessage_;
    bool invisible_ = false;
    // Icon files of the list's buddies, and the infos the member asked for (an answer nobody asked
    // for is dropped).
    Keeping::MemberKeyed<std::map<std::string, QString>> icons_;
    Keeping::MemberKeyed<std::map<std::string, Info>> infos_;

    QPointer<Networks> networks_;
    std::shared_ptr<const NetworkServices> services_;
    std::unique_ptr<AIMSession> session_;
    std::optional<Socket> connection_;
    // What the main connection's bytes asked for that is not done yet, oldest first. Reading waits
    // while it holds anything, so that a flooding server is held back in the socket.
    std::deque<Received> received_;
    bool sliceAsked_ = false;
    bool inSlice_ = false;
    bool waitingForLogs_ = false;
    // The engine opens a link only for what the member asked (a profile's page) or its one icon service.
    Keeping::MemberKeyed<std::map<LinkID, Socket>> links_;
    uint64_t serials_ = 0;
    std::unique_ptr<Timer> keepAlive_;
    std::unique_ptr<Timer> retry_;
    std::unique_ptr<Timer> signOnDeadline_;
    // The member's requests still waiting for the network's answer.
    OutsideRequests requests_;
    int retryAttempt_ = 0;
    // Held in memory for automatic sign-ons; never logged.
    std::string password_;
    // The member's IMs waiting for the server's word, each ended by its wait at the latest.
    Keeping::MemberKeyed<std::map<uint64_t, Pending>> sending_;
    // Sent, the newest kept: a network that says nothing of an IM that went through (TOC) may still
    // refuse one after the line showed it sent.
    Keeping::KeptMap<uint64_t, Pending> sent_;
    // Buddies whose last IM sent for keeping the server refused: keyed by the member's own sends.
    Keeping::MemberKeyed<std::set<std::string>> refusedKeeping_;
    std::optional<Date> idleSince_;
    std::optional<QByteArray> myIcon_;
    // Icon hashes asked for this sign-on (as bytes in a string), one request each: the newest kept.
    Keeping::KeptSet<std::string> iconsAsked_;
    // On the timers' continuous clock: arrival sounds stay silent until then.
    std::optional<Timers::Duration> quietUntil_;
};

} // namespace velmorin
