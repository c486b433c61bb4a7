#pragma once
// The session: one long-lived connection to a chat server, the sign-on over it, liveness and
// reconnecting, the trust decision for the server's certificate, reply routing, and the flows that
// cross the models (the welcome, renames, offline delivery, IMs, challenges, links).
//
// The session's state lives in its models, one by concern (models/): account(), buddyList(),
// conversations(), groupChats(), rooms(), apps() and operators(). Each holds its values with their
// lifetimes, notifies a change only when a value differs, applies the server's cases of its family
// and sends its family's requests. A window includes the model it shows. Sign-off, a failed sign-on
// and another account's welcome end every model's values by lifetime. What stays here are the
// connection's own values.
//
// Requests: send() is fire-and-forget; request() tags the message and routes the reply with that tag
// to its handler; ask() does the same for callers that want the reply as a value. A request whose
// reply can no longer come (no connection, or the connection was torn down) reports that once
// through its lost-handler, and an ask() completes with no message.
#include "clientkit/net/server_connection.hpp"
#include "clientkit/net/server_trust.hpp"
#include "clientkit/platform/idle_source.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/records/apns_token.hpp"
#include "clientkit/session/records/picture_problem.hpp"
#include "clientkit/session/records/refusal_done.hpp"
#include "clientkit/session/session_services.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/models/session_values.hpp"
#include "clientkit/session/session_state.hpp"
#include "clientkit/session/undecodable_line_log.hpp"
#include "clientkit/session/tour/tour_step.hpp"
#include "crypto/bytes.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/members/message_policy.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/reconnect_policy.hpp"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmorin {

// The message sets and the cases the session applies are only named here: their definitions reach the
// session's own files (session_messages.hpp), so that a file including this header does not compile
// the sets.
class ClientMessage;
class ServerMessage;
class FrameError;
namespace server {
struct AppearanceMessage;
struct Blocked;
struct Buddies;
struct BuddyGroups;
struct BuddyRequestAnswered;
struct BuddyRequests;
struct Buzz;
struct ChallengeUpdate;
struct Challenged;
struct E2eDevicesChanged;
struct EncryptedIM;
struct EncryptedIMs;
struct Error;
struct FirstSignOn;
struct GalleryShares;
struct Im;
struct ImHistory;
struct LockerMessage;
struct MyPresence;
struct OfflineMessages;
struct PresenceMessage;
struct ProfileMessage;
struct Read;
struct RecoveryNeeded;
struct RememberedDeviceMessage;
struct Renamed;
struct SentIM;
struct SignOnFailed;
struct Stats;
struct Typing;
struct Welcome;
} // namespace server

// Records the header only names; the files that use them include them.
struct AppGame;
struct AppInfo;
struct ChallengeInvite;
struct ChallengeState;
struct E2EMessage;
struct FormerNameHint;
struct HistoryIM;
struct IMRead;
struct OfflineMessage;
struct ReportedLine;

class NetworkPath;
struct E2EControl;
struct E2EReceived;
struct EncryptionDeviceChange;
struct EncryptionHooks;
class NowPlaying;
class SleepWake;
class UserDefaults;

// What the session runs on; every member has a working default.
struct ChatClientEnvironment {
    UserDefaults* defaults = nullptr;       // the installation's settings when absent
    Timers* timers = nullptr;               // the system's timers when absent
    IdleSource* idle = nullptr;             // the system's idle time when absent
    std::function<double()> random;         // uniform from 0 to 1 inclusive; the reconnect spread
    QList<QSslCertificate> extraTrustedRoots;  // trusted like the system's roots (tests)
    SessionServices services;
    ReconnectPolicy reconnectPolicy{};
    // How long a signed-on connection must last before the reconnect attempts count from the start
    // again, so that a server failing right after each welcome meets the policy's back-off.
    std::chrono::milliseconds steadyConnection = std::chrono::minutes(1);
    // The computer's sleep and wake, and its network path; the system's own watchers when absent.
    std::shared_ptr<SleepWake> sleepWake;
    std::shared_ptr<NetworkPath> networkPath;
    // What this computer is playing; the desktop's players and games when absent.
    std::shared_ptr<NowPlaying> nowPlaying;
};

class ChatClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isEncrypted READ isEncrypted NOTIFY isEncryptedChanged)

public:
    enum class State { signedOff, connecting, signedOn, reconnecting };
    Q_ENUM(State)

    // How the sign-on form asks to connect.
    enum class Mode { signOn, registration };

    struct SignOnDetails {
        std::string host;
        uint16_t port = 0;
        std::string name;
        std::string password;
        std::optional<std::string> avatar;
        Mode mode = Mode::signOn;
        bool agreed = false;
        bool savePassword = false;
        bool encrypted = false;
        std::optional<std::string> invite;
        std::optional<std::string> code;
    };


    // Returns true when it consumed the reply; false lets the dispatcher apply it as well.
    using ReplyHandler = std::function<bool(const ServerMessage&)>;
    // Called once, instead of the reply handler, when the reply can no longer come.
    using LostHandler = std::function<void()>;
    using AskHandler = std::function<void(const std::optional<ServerMessage>&)>;

    // The words sent at sign-on, and this installation's device identifier (made on first use).
    static const std::vector<std::string>& capabilities();
    static std::string deviceID(UserDefaults& defaults);
    static constexpr std::string_view platformWord = "linux";
    static constexpr std::string_view deviceName = "Velmorin for Linux";
    static constexpr std::string_view registrationAvatar = "\U0001F60E";

    // User-facing texts of connection failures.
    static constexpr std::string_view refusedCertificateText = "Didn't connect: you chose not to trust this server.";
    static constexpr std::string_view serverClosedText = "The server closed the connection.";
    static constexpr std::string_view nothingListeningText =
        "Couldn't connect: nothing is listening there. Is velmorind running?";
    static constexpr std::string_view tlsFailureText = "Couldn't set up an encrypted connection. If this server runs "
                                                       "with --insecure, turn off \"Encrypt connection\".";
    static constexpr std::string_view lostConnectionReason = "Lost the connection to the server.";
    static constexpr std::string_view restartingReason = "The server is restarting.";
    // Faults of a hostile or broken server, and of a request that cannot be written.
    static constexpr std::string_view lineTooLongText =
        "The server sent a line too long to read (over 256 KB), so Velmorin closed the connection.";
    static constexpr std::string_view signOnTimedOutText = "The server didn't answer the sign-on within 30 seconds.";
    static constexpr std::string_view unreadableAnswerText = "The server sent an answer Velmorin couldn't read.";
    static constexpr std::string_view unwritableRequestText =
        "Velmorin couldn't send that request: it holds a value that can't be written.";

    // Seconds.
    static constexpr double heartbeatPeriod = 30;
    static constexpr double heartbeatAnswerWindow = 10;
    static constexpr double statsPeriod = 60;
    // From the start of a connection to the server's welcome; a certificate question pauses it.
    static constexpr double signOnTimeout = 30;

    using Environment = ChatClientEnvironment;

    explicit ChatClient(Environment environment = {}, QObject* parent = nullptr);
    ~ChatClient() override;

    // Ends any session, then connects and sends signOn (or register). The outcome arrives as a change
    // of state, lastError, codeRequest or trustPrompt.
    void signOn(const SignOnDetails& details);
    // Ends the session completely: says goodbye to the server when signed on, refuses a pending
    // certificate question, stops reconnecting and resets the session's state.
    void signOff();

    void send(const ClientMessage& message);
    void request(const ClientMessage& message, ReplyHandler onReply, LostHandler onLost = {});
    void ask(const ClientMessage& message, AskHandler done);

    void setActivity(const std::optional<Activity>& activity);

    // What the member asks of the server, by family; each family lives in its own file.

    // Instant messages, status, presence and idle (chat_client_im_requests.cpp, chat_client_status_requests.cpp).

    using RefusalDone = ::velmorin::RefusalDone;
    // What the requests that need a signed-on session answer without one.
    static constexpr std::string_view notConnectedAnswer = "Not connected.";
    static constexpr std::string_view sendWhileOfflineText = "Not connected. Reconnecting, try again in a moment.";
    static constexpr std::size_t awayMessageLimit = 1000;

    // Shows the member's line at once and sends it; the line's delivery follows the server's answer.
    void sendIM(const std::string& to, const std::string& text, const std::vector<TextStyle::Span>& spans);
    void buzz(const std::string& name);
    // The conversation (by key) was seen up to its newest line from the server.
    void markRead(const std::string& key);
    int64_t unreadCount(const std::string& key) const;

    // Absent: back to available.
    void setAway(const std::optional<std::string>& message);
    void setCustomStatus(const std::optional<CustomStatus>& status);
    // The member's choice of invisibility, sent to a server that offers it; account().setInvisible() only
    // stores what the server reported.
    void requestInvisible(bool invisible);
    bool isVisibleTo(const std::string& name) const;
    void setVisibleTo(const std::string& name, bool visible, RefusalDone done = {});
    void setAvatar(const std::string& avatar);
    void setBackground(bool background);
    // (Re)starts the idle watch: every 20 s it turns the member idle after "idle.minutes" without input,
    // and back when input returns. The connection's tear-down ends it.
    void watchForIdle();

    // The account's security and invites are account()'s, as are the member's profile and privacy;
    // adding, blocking, warning and the profiles of others are buddyList()'s.

    // Reports (the request is the operators' model's).

    // The lines the report windows attach.
    static constexpr int64_t evidenceLines = 20;

    // The newest `limit` lines that may back a report, oldest first.
    std::vector<ReportedLine> evidence(const std::string& with, int64_t limit) const;

    // Links, challenges and uploads (chat_client_app_requests.cpp, chat_client_upload_requests.cpp).

    // Applies the member's own presence as the server reports it.
    void applyMyPresence(const Presence& presence);

    using UploadResult = std::variant<MediaInfo, UploadFailure>;
    using UploadDone = std::function<void(const UploadResult& result)>;
    // A fraction from 0 to 1 of the pieces the server has taken.
    using UploadProgress = std::function<void(double fraction)>;

    static constexpr std::string_view imageNotTakenText = "The server didn't take the image.";
    static constexpr std::string_view emptyImageText = "That image is empty.";
    static constexpr std::string_view unreadablePictureText = "That file isn't a picture Velmorin can read.";

    // Opens an app's page with the member's ticket, a link of the service's own scheme, or an https
    // page. A ticket only ever goes to an https address the app owns; any other address an app offers
    // waits in pendingLink for the member to confirm, without a ticket.
    void openApp(const std::optional<std::string>& app, const std::optional<std::string>& link);
    // "velmorin://room/<name>", "find", "rules" and "add/<name>"; anything else does nothing.
    void openVelmorinLink(std::string_view link);
    // A gallery link or an add-buddy link from outside; anything else does nothing.
    void openAddLink(std::string_view link);
    void challenge(const std::string& name, const AppInfo& app, const AppGame& game, bool rated);
    void answerChallenge(const ChallengeInvite& invite, bool accept);

    // Sends a prepared picture in pieces, one at a time; `progress` runs after each piece the server
    // takes. Ends with the stored picture or a failure, also when the connection is lost.
    void uploadImage(crypto::Bytes bytes, const std::string& kind, UploadProgress progress, UploadDone done);
    // Prepares, uploads and sets the buddy icon; `prepared` makes the bytes or throws (a PictureProblem
    // names what is wrong). Problems of preparing are also noted for the operators.
    void useIcon(const std::function<crypto::Bytes()>& prepared, RefusalDone done);
    // None clears the icon.
    void setIcon(const std::optional<std::string>& media, RefusalDone done = {});
    // Tells the operators that a picture ("Icon", "Prop", "Backdrop") could not be prepared.
    void notePictureProblem(const std::string& problem, const std::string& what);

    // An http or https address an app offered that is not the app's own: the window confirms it with
    // the member through the link warning, then clears it.


    // The system woke from sleep: overdue deadlines fire, then the connection is checked.
    void systemDidWake();
    // The network path changed; `satisfied` when a route to the internet is there.
    void networkPathChanged(bool satisfied, std::string_view statusName);

    // Applies a message from the server that no request took.
    void handle(const ServerMessage& message);
    // Whether handle() acts on a case; the other cases are answers that only their request reads.
    static bool applies(std::string_view caseName);

    // The models of the session's state, by concern.
    Account& account() { return *account_; }
    const Account& account() const { return *account_; }
    BuddyList& buddyList() { return *buddyList_; }
    const BuddyList& buddyList() const { return *buddyList_; }
    Encryption& encryption() { return *encryption_; }
    const Encryption& encryption() const { return *encryption_; }
    Conversations& conversations() { return *conversations_; }
    const Conversations& conversations() const { return *conversations_; }
    Operators& operators() { return *operators_; }
    const Operators& operators() const { return *operators_; }
    GroupChats& groupChats() { return *groupChats_; }
    const GroupChats& groupChats() const { return *groupChats_; }
    Apps& apps() { return *apps_; }
    const Apps& apps() const { return *apps_; }
    Rooms& rooms() { return *rooms_; }
    const Rooms& rooms() const { return *rooms_; }

    // The values not yet in a model of their own, and how long each lives.
    const SessionValues& values() const { return values_; }
    static const std::vector<Lived<ChatClient, SessionValues>>& lifetimes();

    // Observed values.
    State state() const { return state_; }
    const std::optional<std::string>& lastError() const { return values_.lastError; }
    void setLastError(const std::optional<std::string>& text);
    const std::string& motd() const { return values_.motd; }
    const std::string& serverVersion() const { return values_.serverVersion; }
    const std::optional<std::string>& reconnectReason() const { return values_.reconnectReason; }
    const std::optional<QDateTime>& nextReconnectAt() const { return values_.nextReconnectAt; }
    bool isEncrypted() const { return values_.isEncrypted; }
    const std::optional<TrustPrompt>& trustPrompt() const { return trustPrompt_; }
    const std::vector<std::string>& serverCapabilities() const { return values_.serverCapabilities; }
    const std::optional<PublicStats>& stats() const { return values_.stats; }

    // Written by windows (and the screenshot mode); filled by the handling of server messages.
    const bool& inBackground() const { return values_.inBackground; }
    void setInBackground(const bool& value) { assign(values_.inBackground, value, &ChatClient::inBackgroundChanged); }
    const std::optional<std::string>& pendingAdd() const { return values_.pendingAdd; }
    void setPendingAdd(const std::optional<std::string>& value) { assign(values_.pendingAdd, value, &ChatClient::pendingAddChanged); }
    const std::optional<std::string>& pendingGalleryShare() const { return values_.pendingGalleryShare; }
    void setPendingGalleryShare(const std::optional<std::string>& value) { assign(values_.pendingGalleryShare, value, &ChatClient::pendingGalleryShareChanged); }
    const std::optional<int64_t>& tourStep() const { return values_.tourStep; }
    void setTourStep(const std::optional<int64_t>& value) { assign(values_.tourStep, value, &ChatClient::tourStepChanged); }
    const std::optional<CodeRequest>& codeRequest() const { return values_.codeRequest; }
    void setCodeRequest(const std::optional<CodeRequest>& value) { assign(values_.codeRequest, value, &ChatClient::codeRequestChanged); }
    const WindowOpener& openIMWindow() const { return openIMWindow_; }
    void setOpenIMWindow(WindowOpener value) { openIMWindow_ = std::move(value); emit openIMWindowChanged(); }
    const WindowOpener& openNamedWindow() const { return openNamedWindow_; }
    void setOpenNamedWindow(WindowOpener value) { openNamedWindow_ = std::move(value); emit openNamedWindowChanged(); }
    const WindowOpener& openRoomWindow() const { return openRoomWindow_; }
    void setOpenRoomWindow(WindowOpener value) { openRoomWindow_ = std::move(value); emit openRoomWindowChanged(); }
    const WindowOpener& openGroupChatWindow() const { return openGroupChatWindow_; }
    void setOpenGroupChatWindow(WindowOpener value) { openGroupChatWindow_ = std::move(value); emit openGroupChatWindowChanged(); }
    const FirstSignOnHook& onFirstSignOn() const { return onFirstSignOn_; }
    void setOnFirstSignOn(FirstSignOnHook value) { onFirstSignOn_ = std::move(value); emit onFirstSignOnChanged(); }
    const std::optional<APNsToken>& apnsToken() const { return values_.apnsToken; }
    void setApnsToken(const std::optional<APNsToken>& value);
    static bool isQuitting;
    static void setQuitting(bool quitting) { isQuitting = quitting; }

    // Queries.
    bool serverSupports(std::string_view capability) const;
    std::optional<std::string> serverHost() const;
    std::optional<std::string> connectedServer() const;
    int64_t serverProtocolVersion() const { return serverProtocolVersion_; }
    int64_t reconnectAttempt() const { return reconnectAttempt_; }

    // Defaults keys the settings window binds to.
    static constexpr std::string_view tourDoneKey = "tour.done";
    static constexpr std::string_view idleMinutesKey = "idle.minutes";

    // The first-run tour.
    std::vector<TourStep> tourSteps() const;
    std::optional<TourStep> currentTourStep() const;
    void startTourIfNew();
    void startTour();
    void nextTourStep();
    void endTour();


signals:
    void stateChanged();
    void lastErrorChanged();
    void motdChanged();
    void serverVersionChanged();
    void reconnectReasonChanged();
    void nextReconnectAtChanged();
    void isEncryptedChanged();
    void trustPromptChanged();
    void serverCapabilitiesChanged();
    void statsChanged();
    void inBackgroundChanged();
    void pendingAddChanged();
    void pendingGalleryShareChanged();
    void tourStepChanged();
    void codeRequestChanged();
    void openIMWindowChanged();
    void openNamedWindowChanged();
    void openRoomWindowChanged();
    void openGroupChatWindowChanged();
    void onFirstSignOnChanged();
    void apnsTokenChanged();

private:
    struct Credentials {
        std::string host;
        uint16_t port = 0;
        std::string name;
        std::string password;
        std::optional<std::string> avatar;
        bool encrypted = false;
        bool savePassword = false;
        std::optional<std::string> invite;
        bool agreed = false;
        std::optional<std::string> code;
        std::optional<std::string> deviceToken;
    };
    struct PendingReply {
        ReplyHandler onReply;
        LostHandler onLost;
    };

    // Connection (sign-on, sending, reading).
    void connectToServer(Mode mode);
    void onConnectionReady(const Credentials& credentials, Mode mode);
    void onReceived(const QByteArray& chunk);
    void send(const ClientMessage& message, std::optional<int64_t> id);
    // The message's line, or none (logged) when it cannot be written.
    static std::optional<std::string> encodeLine(const ClientMessage& message, std::optional<int64_t> id);
    // Registers the reply under `id` and sends; a message that cannot be written fails its request
    // at once instead of waiting for a reply that cannot come.
    void sendTagged(int64_t id, const ClientMessage& message, PendingReply reply);
    // A line that did not decode: logged, and the request its tag names fails.
    void undecodableLine(const FrameError& error);
    ClientMessage firstMessage(const Credentials& credentials, Mode mode) const;

    // Liveness, reconnect, sign-off.
    void startLoops();
    void heartbeatTick();
    void statsTick();
    void checkConnection();
    void retryNowIfReconnecting();
    void connectionLost(const std::optional<ConnectionError>& error);
    // `fault`: the server's fault to show instead of the usual reason.
    void scheduleReconnect(const std::optional<std::string>& fault = std::nullopt);
    // The sign-on deadline of the connection numbered `serial`, (re)started.
    void armSignOnDeadline(uint64_t serial);
    // The welcome arrived: no deadline any more, and the steady-connection wait begins.
    void connectionSignedOn();
    // Whether the server's bytes are waiting to be read; a heartbeat verdict waits for them.
    bool inputWaiting() const;
    void judgeHeartbeat(const std::shared_ptr<bool>& answered, uint64_t probed);
    void judgeDeferredHeartbeats();
    void tearDownConnection();
    static std::string describe(const ConnectionError& error);

    // Trust.
    // No equality: every write notifies.
    void setTrustPrompt(std::optional<TrustPrompt> prompt);
    std::optional<bool> shouldTrust(const std::string& server, const std::string& fingerprint, bool systemTrusted,
                                     std::function<void(bool)> then);

    // Applying server messages: handle() calls the apply() overload of the message's case; a case
    // without one is an answer that only its request reads, and is dropped (chat_client_dispatch.cpp).

    // Sign-on outcome and server errors (chat_client_sign_on_outcome.cpp).
    void apply(const server::Welcome& welcome);
    void apply(const server::SignOnFailed& failed);
    void apply(const server::Error& error);
    void apply(const server::RememberedDeviceMessage& message);
    void apply(const server::RecoveryNeeded& message);

    // Session start and resume (chat_client_session_start.cpp).
    void startSession(State previous);
    void connectStores();
    void resumeAfterReconnect();
    void loadRecentIMs();
    void reportBackground();
    void startE2E(bool addingRecent);
    // The session's side of end-to-end encryption (chat_client_e2e*.cpp).
    friend class Encryption;
    void useEncryption(std::shared_ptr<EncryptionLink> link);
    void dropEncryption();
    EncryptionHooks encryptionHooks();
    void startE2ETask(bool addingRecent);
    void showEncrypted(const E2EReceived& received, bool live, bool quietly);
    void noteDevicesChanged(const std::string& name, const EncryptionDeviceChange& change);
    void noteUndecryptable(const E2EMessage& message);
    void applyControl(const E2EControl& control);
    void ownDeviceAdded(const std::string& device, const std::string& name);
    void startHistory(const std::string& myName);
    void showHistory(const std::vector<E2EReceived>& entries);
    // The idle watch: a tick every 20 seconds, each one check (chat_client_status_requests.cpp).
    void idleWatchTick();
    void idleCheck();

    // Buddy list, presence, profiles and account messages (chat_client_buddy_messages.cpp).
    void apply(const server::FirstSignOn& message);
    void apply(const server::AppearanceMessage& message);
    void apply(const server::LockerMessage& message);
    void apply(const server::GalleryShares& message);
    void apply(const server::MyPresence& message);
    void apply(const server::Stats& message);
    void apply(const server::BuddyRequestAnswered& message);

    // Instant messages, buzzes, warnings, offline messages and IM history (chat_client_im_messages.cpp).
    void apply(const server::Im& im);
    void apply(const server::SentIM& sent);
    void apply(const server::Buzz& buzz);
    void apply(const server::Typing& typing);
    void apply(const server::Read& read);
    void apply(const server::Renamed& renamed);
    void apply(const server::OfflineMessages& offline);
    void apply(const server::ImHistory& history);
    void apply(const server::EncryptedIM& encrypted);
    void apply(const server::EncryptedIMs& encrypted);
    void apply(const server::E2eDevicesChanged& changed);
    // Hands encrypted IMs to the encryption client; dropped when none runs.
    void receiveEncrypted(const std::vector<E2EMessage>& messages, bool live);
    // Refreshes what is known of a member's keys; nothing for the service's own account.
    void checkE2E(const std::string& name);
    // Adds a line to the conversation under `key` and offers it to the chat log of the talk with `buddy`.
    void addIMLine(const std::string& key, const ChatLine& line, const std::string& buddy);
    // Offline messages and the IM-history catch-up (chat_client_offline.cpp).
    void receiveOffline(const std::vector<OfflineMessage>& list);
    void catchUp(const std::vector<HistoryIM>& messages, bool more, const std::vector<IMRead>& reads);
    // Asks for the IMs since the newest one seen; the answers page forward through catchUp().
    void startIMHistoryCatchUp();
    void sendHistoryRequest(int64_t since);
    void noteIM(std::optional<int64_t> at);
    // Renames and identity checks (chat_client_renames.cpp).
    void applyRename(int64_t number, const std::string& from, const std::string& to);
    void applyMyRename(const std::string& from, const std::string& to);
    void checkIdentity(const std::string& name, std::optional<int64_t> number,
                       const std::optional<FormerNameHint>& formerly);

    // Challenges and live alerts (chat_client_challenges.cpp, chat_client_live_alerts.cpp).
    void apply(const server::Challenged& message);
    void apply(const server::ChallengeUpdate& message);
    // A system line about a challenge in the conversation with the other player; no log, no sound.
    void addChallengeLine(const std::string& with, std::string text, std::optional<IMAction> action);
    void challengeUpdated(const std::string& id, const ChallengeState& state, const std::optional<std::string>& url,
                          const std::optional<std::string>& app, const std::optional<std::string>& message);
    // Opens a ready game table with the member's ticket, and only at an https address that the app
    // offering the game owns: the ticket identifies the member to whatever page receives it.
    void openGameTable(const std::string& app, const std::string& url);

    // Helpers of the requests of instant messages and status (chat_client_im_requests.cpp,
    // chat_client_status_requests.cpp).
    bool applySendReply(const ServerMessage& reply, const QUuid& line, const std::string& key,
                        const Transcripts::Conversation& conversation);
    // Whether an IM to `to` must be sealed end to end rather than sent in the clear.
    bool encryptsTo(const std::string& to) const;
    IdleSource& idleSource();


    // Helpers of the member's requests (chat_client_*_requests.cpp).
    struct PictureUpload;
    void sendPicturePiece(const std::shared_ptr<PictureUpload>& upload, int64_t index);
    void openWithTicket(const AppInfo& app, const std::string& target);
    void openRulesPage();

    // What a confirmed change to the account's security does to the session (chat_client_credentials.cpp).
    friend class Account;
    // Reconnects sign on with the new password; a saved one is replaced in the keyring.
    void rememberNewPassword(const std::string& password);
    // The next sign-on presents no remembered-device token: the server forgot it.
    void forgetDeviceToken();
    // The deleted account's saved password, its tokens and its remembered name go.
    void forgetDeletedAccount();
    void rememberRecoveryNudgeDismissed(int64_t accountNumber);

    // Stores the value; notifies only when it differs from the current one.
    template <class T>
    void assign(T& member, const T& value, void (ChatClient::*signal)()) {
        if (member == value) {
            return;
        }
        member = value;
        (this->*signal)();
    }
    void setState(State state);

    // The conversations' own steps, under the names the IM flows use.
    void changeConversations(const std::function<void(LinesByKey&)>& change) {
        conversations_->changeConversations(change);
    }
    void appendLine(const std::string& key, const ChatLine& line) { conversations_->appendLine(key, line); }
    const std::vector<ChatLine>& linesOf(const std::string& key) const { return conversations_->linesOf(key); }
    bool holdsServerID(const std::string& key, const std::string& id) { return conversations_->holdsServerID(key, id); }
    void addRecentLines() { conversations_->addRecentLines(); }
    void saveOpenIMs() { conversations_->saveOpenIMs(); }
    void reopenIMs() { conversations_->reopenIMs(); }
    std::string currentKey(std::string_view key) const { return conversations_->currentKey(key); }
    void sendAPNsToken();
    // A welcome for another account than the last one must not show that account's private state.
    void forgetPreviousAccount(const std::string& account);

    // Every model, and this session's own values, drop what lived only as long as `lifetime`.
    void endLifetime(Lifetime lifetime);

    Environment environment_;
    UserDefaults& defaults_;
    Timers& timers_;
    std::unique_ptr<Account> account_;
    std::unique_ptr<BuddyList> buddyList_;
    std::unique_ptr<Encryption> encryption_;
    std::unique_ptr<Conversations> conversations_;
    std::unique_ptr<Operators> operators_;
    std::unique_ptr<GroupChats> groupChats_;
    std::unique_ptr<Apps> apps_;
    std::unique_ptr<Rooms> rooms_;
    SessionValues values_;

    State state_ = State::signedOff;
    std::optional<TrustPrompt> trustPrompt_;
    bool userRejectedCertificate_ = false;
    WindowOpener openIMWindow_{};
    WindowOpener openNamedWindow_{};
    WindowOpener openRoomWindow_{};
    WindowOpener openGroupChatWindow_{};
    FirstSignOnHook onFirstSignOn_{};

    ServerConnection* connection_ = nullptr;
    LineBuffer lines_;
    std::map<int64_t, PendingReply> pendingReplies_;
    std::map<int64_t, AskHandler> waitingAsks_;
    int64_t serverProtocolVersion_ = 1;
    std::optional<Credentials> credentials_;
    int64_t reconnectAttempt_ = 0;
    std::unique_ptr<Timer> reconnectTask_;
    bool serverIsRestarting_ = false;
    std::unique_ptr<Timer> heartbeat_;
    std::unique_ptr<Timer> statsRefresh_;
    std::unique_ptr<Timer> idleWatch_;
    std::unique_ptr<IdleSource> systemIdle_;
    // Open heartbeat answer windows by number; each only acts on the connection it was opened for.
    std::map<uint64_t, std::unique_ptr<Timer>> answerWindows_;
    uint64_t nextAnswerWindow_ = 0;
    std::unique_ptr<Timer> signOnDeadline_;
    std::unique_ptr<Timer> steadyConnection_;
    // Chunks the connection handed on that the session has not read yet.
    int64_t chunksWaiting_ = 0;
    // Heartbeat answer windows that ended while the server's bytes were still unread.
    std::vector<std::pair<std::shared_ptr<bool>, uint64_t>> deferredHeartbeats_;
    UndecodableLineLog undecodableLines_;
    // Tells connections apart: callbacks of a connection that is no longer current do nothing.
    uint64_t connectionSerial_ = 0;
    // Request tags: never reused, across reconnects and sessions too.
    int64_t nextRequestID_ = 1;
};

} // namespace velmorin
