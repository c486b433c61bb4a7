#pragma once
// The session: one long-lived connection to a chat server, the sign-on over it, liveness and
// reconnecting, the trust decision for the server's certificate, reply routing, and the flows that
// cross the models (the welcome, renames, instant messages, offline delivery, encryption).
//
// The session's state lives in its models, one by concern (models/): account(), buddyList(),
// conversations(), groupChats(), rooms(), apps(), operators() and encryption(). Each holds its values
// with their lifetimes, notifies a change only when a value differs, applies the server's cases of
// its family and sends its family's requests: a window includes the model it shows and calls it, as in
// `client.account().setAway(...)`. Sign-off, a failed sign-on and another account's welcome end every
// model's values by lifetime. What stays here are the connection's own values.
//
// Requests: send() is fire-and-forget; request() tags the message and routes the reply with that tag
// to its handler; ask() does the same for callers that want the reply as a value. A request whose
// reply can no longer come (no connection, or the connection was torn down) reports that once
// through its lost-handler, and an ask() completes with no message. Nothing waits for ever: an answer
// of a case the request does not expect, or none within requestTimeout, fails the request with a
// sentence of its own.
#include "clientkit/net/server_connection.hpp"
#include "clientkit/net/server_trust.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/chat_client_environment.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/models/session_models.hpp"
#include "clientkit/session/models/session_values.hpp"
#include "clientkit/session/own_keyring.hpp"
#include "clientkit/session/received_backlog.hpp"
#include "clientkit/session/records/line_sender.hpp"
#include "clientkit/session/records/refusal_done.hpp"
#include "clientkit/session/session_state.hpp"
#include "clientkit/session/tour/tour_step.hpp"
#include "clientkit/session/undecodable_line_log.hpp"
#include "protocol/wire/line_buffer.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorin {

// The message sets and the models are only named here: the session's own files include them
// (session_messages.hpp), a window the model it shows, so that including this header compiles neither.
class ClientMessage;
class ServerMessage;
class FrameError;
#define VELMORIN_NAME_MODEL(Type, name, made) class Type;
VELMORIN_SESSION_MODELS(VELMORIN_NAME_MODEL)
#undef VELMORIN_NAME_MODEL
class Uploads;
// Records of the session's private flows.
class SessionControls;
struct E2EControl;
struct E2EMessage;
struct E2EReceived;
struct EncryptionDeviceChange;
struct EncryptionHooks;
struct FormerNameHint;
struct HistoryIM;
struct IMRead;
struct OfflineMessage;

class ChatClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isEncrypted READ isEncrypted NOTIFY isEncryptedChanged)

public:
    // Sign-on and sign-off (chat_client.cpp, chat_client_connection.cpp).

    using State = ConnectionStatus::State;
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
    using Environment = ChatClientEnvironment;

    explicit ChatClient(Environment environment = {}, QObject* parent = nullptr);
    ~ChatClient() override;

    // Ends any session, then connects and sends signOn (or register). The outcome arrives as a change
    // of state, lastError, codeRequest or trustPrompt.
    void signOn(const SignOnDetails& details);
    // Ends the session completely: says goodbye to the server when signed on, refuses a pending
    // certificate question, stops reconnecting and resets the session's state.
    void signOff();

    // The words sent at sign-on, and this installation's device identifier (made on first use).
    static const std::vector<std::string>& capabilities();
    static std::string deviceID(UserDefaults& defaults);
    static constexpr std::string_view platformWord = "linux";
    static constexpr std::string_view deviceName = "Velmorin for Linux";
    static constexpr std::string_view registrationAvatar = "\U0001F60E";

    // Requests, for the models and the session's own flows (chat_client_connection.cpp).

    // Says whether the answer was the request's alone, shared with the dispatcher, or unexpected.
    using ReplyHandler = ::velmorin::ReplyHandler;
    // Called once, instead of the reply handler, when the reply can no longer come.
    using LostHandler = ::velmorin::LostHandler;
    using AskHandler = std::function<void(const std::optional<ServerMessage>&)>;
    using RefusalDone = ::velmorin::RefusalDone;

    void send(const ClientMessage& message);
    // Every request names what happens when its answer can't come; where nothing waits for it, that is
    // nothingWaits().
    void request(const ClientMessage& message, ReplyHandler onReply, LostHandler onLost);
    static LostHandler nothingWaits() { return {}; }
    void ask(const ClientMessage& message, AskHandler done);

    // Applies a message from the server that no request took (chat_client_dispatch.cpp).
    void handle(const ServerMessage& message);
    // Whether handle() acts on a case; the other cases are answers that only their request reads.
    static bool applies(std::string_view caseName);

    // The models of the session's state, by concern (models/session_models.hpp): account(),
    // buddyList(), encryption(), conversations(), operators(), groupChats(), apps() and rooms(). Include
    // the model's header to use one.
#define VELMORIN_MODEL_ACCESSORS(Type, name, made)                                                           \
    Type& name();                                                                                            \
    const Type& name() const;
    VELMORIN_SESSION_MODELS(VELMORIN_MODEL_ACCESSORS)
#undef VELMORIN_MODEL_ACCESSORS
    // Pictures sent to the server in pieces: the icon, backdrops and props (uploads.hpp).
    Uploads& uploads();
    // The connection's state, server and statistics, for the windows that show them.
    const ConnectionStatus& connectionStatus() const {
        return *connectionStatus_;
    }
    // Signing on and off, the error line, the tour and the buddy list's hand-offs, for the windows.
    SessionControls& controls() {
        return *controls_;
    }
    // The timers the session runs on, for the models' own waits.
    Timers& timers() const {
        return timers_;
    }

    // The flows that cross the models.

    // Shows the member's line at once and sends it, sealed end to end when both sides can; the
    // line's delivery follows the server's answer (chat_client_im_requests.cpp).
    void sendIM(const std::string& to, const std::string& text, const std::vector<TextStyle::Span>& spans);
    // Why nothing addressed by name in the conversation under `key` may go out (a reply, a buzz, a
    // typing notice): an identity check turned it to another account than the buddy the server lists
    // under the name, who would get it instead. Nothing when the name leads where the conversation is.
    std::optional<std::string> addressRefusal(const std::string& key) const;
    // Why what a conversation's menu does by name (block, warn, report, challenge) isn't done: the
    // name leads to another account than the conversation is with.
    std::optional<std::string> actionRefusal(const std::string& key) const;
    // The name the conversation under `key`, opened by `typed` (a search, a link, a menu), is logged
    // under: the member's own as the server spells it when the client heard it, so that one
    // conversation keeps one folder whatever case it was opened in.
    std::string logName(const std::string& key, const std::string& typed) const;
    // The key of the conversation with the account of that name and number, which the member asked to
    // write to (from its profile): the one held with the number, or the name's, turned to the number by
    // the identity check when it was with another account.
    std::string conversationFor(const std::string& name, int64_t number);
    // The key of the conversation a line the sender sent (a challenge) belongs to: the one held with
    // their number, or the name's after the identity check, as fileLineFrom() has it.
    std::string conversationFrom(const LineSender& sender);
    // The one way a line another member sent (an IM, an auto-response, a buzz, an offline, encrypted or
    // history IM) joins the conversation its name leads to: the sender's number goes through the
    // identity check first. The caller offers the line to the chat log.
    FiledLine fileLineFrom(const LineSender& sender, const ChatLine& line);
    // The chat log of the conversation under `key` with `buddy`: with the account it is with, as far as
    // the session knows, so that another account's lines under the name are kept and read apart.
    // `number`, when given, is the account a line is with instead.
    Transcripts::IM imLog(const std::string& key, const std::string& buddy,
                          std::optional<int64_t> number = std::nullopt) const;
    // Whether the account `number` is the name's own, whose are the logs of no number that older builds
    // wrote: the account the buddy list knows the name for (BuddyList::accountOf), any while it knows none.
    bool ownsName(const std::string& key, int64_t number) const;
    // What this computer reports the member doing (chat_client.cpp).
    void setActivity(const std::optional<Activity>& activity);
    // The application went to the background or came back to the front (chat_client_liveness.cpp).
    void setBackground(bool background);
    // The system woke from sleep: overdue deadlines fire, then the connection is checked.
    void systemDidWake();
    // The network path changed; `satisfied` when a route to the internet is there.
    void networkPathChanged(bool satisfied, std::string_view statusName);

    // The session's own values (their lifetimes: chat_client_lifetimes.cpp).

    const SessionValues& values() const {
        return values_;
    }
    static const std::vector<Lived<ChatClient, SessionValues>>& lifetimes();

    State state() const {
        return state_;
    }
    // The error as stored and logged.
    std::optional<std::string> lastError() const {
        return values_.lastError ? std::optional(values_.lastError->text) : std::nullopt;
    }
    // The same with its outside pieces noted: a window cuts a long name in it alone, the client's words
    // whole.
    const std::optional<Sentence>& lastErrorPieces() const {
        return values_.lastError;
    }
    void setLastError(const std::optional<Sentence>& text);
    const OutsideWords& motd() const {
        return values_.motd;
    }
    const std::string& serverVersion() const {
        return values_.serverVersion;
    }
    const std::optional<std::string>& reconnectReason() const {
        return values_.reconnectReason;
    }
    const std::optional<Timers::Duration>& nextReconnectAt() const {
        return values_.nextReconnectAt;
    }
    // How long until the next attempt, read on the session's own timers: it stands still while they do.
    std::optional<std::chrono::milliseconds> reconnectIn() const;
    bool isEncrypted() const {
        return values_.isEncrypted;
    }
    const std::optional<TrustPrompt>& trustPrompt() const {
        return trustPrompt_;
    }
    const std::vector<std::string>& serverCapabilities() const {
        return values_.serverCapabilities;
    }
    const std::optional<PublicStats>& stats() const {
        return values_.stats;
    }
    bool serverSupports(std::string_view capability) const;
    std::optional<std::string> serverHost() const;
    std::optional<std::string> connectedServer() const;
    int64_t serverProtocolVersion() const {
        return serverProtocolVersion_;
    }
    int64_t reconnectAttempt() const {
        return reconnectAttempt_;
    }

    // Written by windows (and the screenshot mode) as well as by the session's flows.
    const bool& inBackground() const {
        return values_.inBackground;
    }
    void setInBackground(const bool& value) {
        assign(values_.inBackground, value, &ChatClient::inBackgroundChanged);
    }
    const PendingLinks& pendingLinks() const {
        return values_.pendingLinks;
    }
    // Behind those already waiting, whatever their kind; past the bound the oldest waiting is let go
    // (counted there) and handed back, so that the member can be told whose link went.
    std::optional<PendingLink> offerPendingLink(PendingLink link) {
        std::optional<PendingLink> gone;
        values_.pendingLinks.offer(
            std::move(link), [](const PendingLink&) { return false; },
            [&gone](const PendingLink& letGo) { gone = letGo; });
        emit pendingLinksChanged();
        return gone;
    }
    // The oldest waiting, taken off the list by the window that shows it: no word goes out of that,
    // for the window taking it is the one listening.
    std::optional<PendingLink> takePendingLink() {
        if (values_.pendingLinks.empty()) {
            return std::nullopt;
        }
        PendingLink first = values_.pendingLinks[0];
        values_.pendingLinks.erase(values_.pendingLinks.begin());
        return first;
    }
    const std::optional<int64_t>& tourStep() const {
        return values_.tourStep;
    }
    void setTourStep(const std::optional<int64_t>& value) {
        assign(values_.tourStep, value, &ChatClient::tourStepChanged);
    }
    const std::optional<CodeRequest>& codeRequest() const {
        return values_.codeRequest;
    }
    void setCodeRequest(const std::optional<CodeRequest>& value) {
        assign(values_.codeRequest, value, &ChatClient::codeRequestChanged);
    }
    const std::optional<APNsToken>& apnsToken() const {
        return values_.apnsToken;
    }
    void setApnsToken(const std::optional<APNsToken>& value);

    // How the session opens windows; the application sets them, tests record them.
    const WindowOpener& openIMWindow() const {
        return openIMWindow_;
    }
    void setOpenIMWindow(WindowOpener value) {
        openIMWindow_ = std::move(value);
    }
    const WindowOpener& openNamedWindow() const {
        return openNamedWindow_;
    }
    void setOpenNamedWindow(WindowOpener value) {
        openNamedWindow_ = std::move(value);
    }
    const WindowOpener& openRoomWindow() const {
        return openRoomWindow_;
    }
    void setOpenRoomWindow(WindowOpener value) {
        openRoomWindow_ = std::move(value);
    }
    const WindowOpener& openGroupChatWindow() const {
        return openGroupChatWindow_;
    }
    void setOpenGroupChatWindow(WindowOpener value) {
        openGroupChatWindow_ = std::move(value);
    }
    // Opens an outside network's IM window by the name it is kept under.
    const WindowOpener& openOutsideIMWindow() const {
        return openOutsideIMWindow_;
    }
    void setOpenOutsideIMWindow(WindowOpener value) {
        openOutsideIMWindow_ = std::move(value);
    }
    // Runs once, at the welcome of an account's first sign-on.
    const FirstSignOnHook& onFirstSignOn() const {
        return onFirstSignOn_;
    }
    void setOnFirstSignOn(FirstSignOnHook value) {
        onFirstSignOn_ = std::move(value);
    }
    // The program is ending: also no keychain call waits any more.
    static bool isQuitting;
    static void setQuitting(bool quitting);

    // The first-run tour (chat_client_tour.cpp).
    static constexpr std::string_view tourDoneKey = "tour.done";
    std::vector<TourStep> tourSteps() const;
    std::optional<TourStep> currentTourStep() const;
    void startTourIfNew();
    void startTour();
    void nextTourStep();
    void endTour();

    // Texts the windows show, and the session's timings in seconds.

    static constexpr std::string_view refusedCertificateText =
        "Didn't connect: you chose not to trust this server.";
    static constexpr std::string_view serverClosedText = "The server closed the connection.";
    static constexpr std::string_view nothingListeningText =
        "Couldn't connect: nothing is listening there. Is velmorind running?";
    static constexpr std::string_view tlsFailureText =
        "Couldn't set up an encrypted connection. If this server runs "
        "with --insecure, turn off \"Encrypt connection\".";
    static constexpr std::string_view lostConnectionReason = "Lost the connection to the server.";
    static constexpr std::string_view restartingReason = "The server is restarting.";
    // Faults of a hostile or broken server, and of a request that cannot be written.
    static constexpr std::string_view lineTooLongText =
        "The server sent a line too long to read (over 256 KB), so Velmorin closed the connection.";
    static constexpr std::string_view signOnTimedOutText =
        "The server didn't answer the sign-on within 30 seconds.";
    static constexpr std::string_view unreadableAnswerText =
        "The server sent an answer Velmorin couldn't read.";
    static constexpr std::string_view skippedLineText =
        "The server sent a message Velmorin couldn't read; it was skipped.";
    static constexpr std::string_view unansweredRequestText = "The server didn't answer in time.";
    static constexpr std::string_view unwritableRequestText =
        "Velmorin couldn't send that request: it holds a value that can't be written.";
    // What the requests that need a signed-on session answer without one.
    static constexpr std::string_view notConnectedAnswer = "Not connected.";
    static constexpr std::string_view sendWhileOfflineText = ConnectionStatus::reconnectingSendText;

    static constexpr double heartbeatPeriod = 30;
    static constexpr double heartbeatAnswerWindow = 10;
    static constexpr double statsPeriod = 60;
    // From the start of a connection to the server's welcome; a certificate question pauses it.
    static constexpr double signOnTimeout = 30;
    // From a tagged request to its answer; a request left unanswered fails after it.
    static constexpr double requestTimeout = 60;

signals:
    void stateChanged();
    // Another account (or the same name on another server) signed on: what the last one saw is gone,
    // and a window of that account must not act as this one.
    void accountReplaced();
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
    void pendingLinksChanged();
    void tourStepChanged();
    void codeRequestChanged();
    void apnsTokenChanged();

private:
    // What the sign-on form gave (its code as typed, trimmed), and the remembered-device token this
    // computer presents with it; reconnects sign on with the same.
    struct Credentials : SignOnDetails {
        std::optional<std::string> deviceToken;
        // The name the member signed on with as typed (a screen name or the member number), which
        // the welcome's spelling replaces in `name`: the password the member typed is filed under
        // it, never under a name the server chose.
        std::string typedName;
        // The keyring account of the name typed, shared by the keyring jobs of this sign-on: a rename
        // moves it there, on the keyring's worker, only when the new name holds nothing.
        std::shared_ptr<std::string> typedAccount;
    };
    struct PendingReply {
        ReplyHandler onReply;
        LostHandler onLost;
        // The request's case, for the log.
        std::string_view request;
        std::unique_ptr<Timer> deadline;
    };

    // Connection: sign-on, sending, reading (chat_client_connection.cpp).
    void connectToServer(Mode mode);
    void onConnectionReady(const Credentials& credentials, Mode mode);
    // Reading (chat_client_reading.cpp): a chunk's complete lines join the backlog, which is handled a
    // slice a turn.
    void onReceived(const QByteArray& chunk);
    // The connection reported its end: due now, or behind the lines still kept.
    void onLost(const std::optional<ConnectionError>& error);
    // Handles the backlog's oldest lines for one slice, and asks for the next turn when some are left.
    void handleSlice();
    // A slice on the event loop's next turn, unless one is asked for already or nothing waits.
    void askSlice();
    // One line of the server's: decoded, its request answered or the dispatcher given it.
    void handleLine(const std::string& line);
    // Reading stops while the backlog holds too much and goes on once it has room again; and while the
    // chat logs hold too much of what it fed them, until they have caught up.
    void paceReading();
    void send(const ClientMessage& message, std::optional<int64_t> id);
    // The message's line, or none (logged) when it cannot be written.
    static std::optional<std::string> encodeLine(const ClientMessage& message, std::optional<int64_t> id);
    // Registers the reply under `id` and sends; a message that cannot be written fails its request
    // at once instead of waiting for a reply that cannot come.
    void sendTagged(int64_t id, const ClientMessage& message, PendingReply reply);
    // A line that did not decode: the request its tag names fails (true), else false.
    bool undecodableLine(const FrameError& error);
    // A line that did not decode, of `bytes` bytes: logged and dropped, the lines behind it read on. The
    // member hears of it once a burst, unless a failed request said so or it is a kind this client
    // doesn't know (a newer server's).
    void skipUndecodableLine(const FrameError& error, std::size_t bytes);
    // Hands a tagged answer to its request; false when the dispatcher is to apply it as well.
    bool answerRequest(PendingReply& pending, int64_t id, const ServerMessage& message);
    // Ends a request whose answer can't be used with `text`, as the server's refusal would; a handler
    // that takes no refusal hears that its answer is lost.
    static void failRequest(PendingReply& pending, std::string_view text);
    // The request tagged `id` had no answer in time.
    void requestTimedOut(int64_t id);
    ClientMessage firstMessage(const Credentials& credentials, Mode mode) const;

    // Liveness, reconnect, sign-off (chat_client_liveness.cpp).
    void startLoops();
    void heartbeatTick();
    void statsTick();
    void checkConnection();
    void retryNowIfReconnecting();
    void connectionLost(const std::optional<ConnectionError>& error);
    // A loss that is the member's slow answer to the trust question, not the server's: the connection
    // is opened again once they trust (chat_client_trust.cpp). True when the loss is dealt with.
    bool outlivedByTrustQuestion();
    void trustQuestionAnswered(uint64_t serial, bool trusted);
    // `fault`: the server's fault to show instead of the usual reason.
    void scheduleReconnect(const std::optional<std::string>& fault = std::nullopt);
    // The sign-on deadline of the connection numbered `serial`, (re)started.
    void armSignOnDeadline(uint64_t serial);
    // The welcome arrived: no deadline any more, and the steady-connection wait begins.
    void connectionSignedOn();
    // Whether the server's bytes are waiting to be read or handled; a heartbeat verdict waits for them.
    bool inputWaiting() const;
    void judgeHeartbeat(uint64_t window, const std::shared_ptr<bool>& answered, uint64_t probed);
    void judgeDeferredHeartbeats();
    void tearDownConnection();
    static std::string describe(const ConnectionError& error);

    // Trust (chat_client_trust.cpp). No equality: every write notifies.
    void setTrustPrompt(std::optional<TrustPrompt> prompt);
    std::optional<bool> shouldTrust(const std::string& server, const std::string& fingerprint,
                                    bool systemTrusted, std::function<void(bool)> then);

    // The server's cases the session applies itself, listed in session_cases.hpp and each defined in the
    // file of its flow; handle() reaches them (chat_client_dispatch.cpp).
    template <class Case> void apply(const Case& message);

    // Session start and resume (chat_client_session_start.cpp).
    void startSession(State previous);
    void connectStores(int64_t memberNumber);
    void resumeAfterReconnect();
    void loadRecentIMs();
    void reportBackground();
    void startE2E(bool addingRecent);
    // The session's side of end-to-end encryption (chat_client_e2e*.cpp).
    friend class Encryption;
    void useEncryption(std::shared_ptr<EncryptionLink> link);
    void dropEncryption();
    // The name typed follows the member's rename: so does the record of which names the running
    // client's store was opened under.
    void followRenameInEncryption(const std::string& from, const std::string& to);
    EncryptionHooks encryptionHooks();
    void startE2ETask(bool addingRecent);
    void showEncrypted(const E2EReceived& received, bool live, bool quietly);
    void noteDevicesChanged(const std::string& name, const EncryptionDeviceChange& change);
    void noteUndecryptable(const E2EMessage& message);
    void applyControl(const E2EControl& control);
    void ownDeviceAdded(const std::string& device, const std::string& name);
    void startHistory(const std::string& myName);
    void showHistory(const std::vector<E2EReceived>& entries);
    // Hands encrypted IMs to the encryption client, after it is made when it is being made; with none,
    // they stay unacknowledged with the server and the member is told they wait.
    void receiveEncrypted(const std::vector<E2EMessage>& messages, bool live);
    // An IM that is to be sealed unless it may go in the clear (chat_client_e2e_send.cpp).
    struct OutgoingIM {
        std::string to;
        std::string key;
        std::string text;
        std::optional<TextStyle> style;
        QUuid line;
        Transcripts::Conversation log;
        std::function<void()> sendPlain;
    };
    void sendSealed(const OutgoingIM& im);

    // Instant messages (chat_client_im_messages.cpp).
    // Refreshes what is known of a member's keys; nothing for the service's own account.
    void checkE2E(const std::string& name);
    // Adds a line to the conversation under `key` and offers it to the chat log of the talk with `buddy`,
    // with the account the conversation is with, or `number` when the line turns it to that one.
    void addIMLine(const std::string& key, const ChatLine& line, const std::string& buddy,
                   std::optional<int64_t> number = std::nullopt);
    void logIMLine(const std::string& key, const ChatLine& line, const std::string& buddy,
                   std::optional<int64_t> number = std::nullopt);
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
    // Moves the conversation under `from` to `to`, with the account `number`'s log under `from` (the
    // older logs too when it `ownsName`, as decided before the list followed the rename) and a line that
    // says so; whether it linked the old key to the new in `renamed`.
    bool moveConversation(int64_t number, bool ownsName, const std::string& from, const std::string& to,
                          RenamedKeys& renamed);
    // Warns, in the name's conversation, of a sender who is another account than `knownFor`, the one
    // the name is known for, and turns the conversation to the sender's number; the warning stands at
    // the sender's `stamp` when given, now otherwise.
    void checkIdentity(const LineSender& sender, std::optional<int64_t> knownFor,
                       std::optional<Date> stamp = std::nullopt);
    // Whether the session backs the hint's rename: the list shows the buddy with the hint's number under
    // the hint's name, and that buddy was met under the name under `key` or followed from it.
    bool buddyWentBy(const std::string& key, const FormerNameHint& formerly) const;
    // A message under `name` from the account `number`: a name a rename left that another account
    // holds now leads to that account's conversation, no longer to the one who left it.
    void noteNameHolder(const std::string& name, int64_t number);
    // Whether a conversation is under `key`: in memory, waiting for a window or let go with its lines packed.
    bool holdsConversation(const std::string& key) const;
    // The key of the conversation with the member `number`, other than `besides`; nothing when none is known.
    std::optional<std::string> conversationWithNumber(int64_t number, const std::string& besides) const;
    // The other member's name in the conversation under `key`: as listed, renamed or their lines spell it.
    std::string nameOf(const std::string& key) const;

    // Helpers of the requests of instant messages (chat_client_im_requests.cpp).
    // Why a reply in the conversation under `key` goes nowhere when its name leads to `leadsTo` (the
    // buddy the server lists, or the account the name's keys were listed for), another account than the
    // conversation is with since an identity check; nothing when they are the same or either is unknown.
    // `action`: the reason for a menu action by name rather than for a line.
    std::optional<std::string> otherHolderRefusal(const std::string& key, std::optional<int64_t> leadsTo,
                                                  bool action = false) const;
    bool applySendReply(const ServerMessage& reply, const QUuid& line, const std::string& key,
                        const Transcripts::Conversation& conversation);
    // A sent line that went nowhere, and why: the server's words as a piece, or the client's own.
    void failSentLine(const Sentence& reason, const QUuid& line, const std::string& key,
                      const Transcripts::Conversation& conversation);

    // Whether the session has a connection to send a picture's pieces over.
    friend class Uploads;
    bool hasConnection() const {
        return connection_ != nullptr;
    }

    // What a confirmed change to the account's security does to the session (chat_client_credentials.cpp).
    friend class Account;
    // Reconnects sign on with the new password; a saved one is replaced in the keyring.
    void rememberNewPassword(const std::string& password);
    // The next sign-on presents no remembered-device token: the server forgot it.
    void forgetDeviceToken();
    // The deleted account's saved password, its tokens and its remembered name go.
    void forgetDeletedAccount();
    // The keyring accounts whose saved password and remembered-device token this session may touch,
    // the one of the name typed first. A welcome for the typed account (the name in any spelling, or
    // its member number) adds its name's and its number's, each while it holds only this account's
    // items; a welcome for another account adds nothing of that account's, whatever the server says next.
    OwnKeyring ownKeyringAccounts() const;
    void rememberRecoveryNudgeDismissed(int64_t accountNumber);

    // Keyring work of the session runs on the keyring's worker, so that a prompt never holds the main
    // thread (chat_client_keyring.cpp). A failure is logged and, when the work has a `failure` to show
    // and no other sign-on began since it was asked, becomes the session's error. Work of one `kind`
    // (a welcome's save) takes the place of the same kind's that has not started yet. `then` runs on
    // the main thread once the steps are over, whether or not they ran through, for the same sign-on.
    void inKeyring(std::optional<Sentence> failure, std::function<void()> steps, std::string_view kind = {},
                   std::function<void()> then = {});

    // Screenshot mode fills a session that never connects (sample_state.hpp).
    friend struct SampleState;

    // Stores the value; notifies only when it differs from the current one.
    template <class T> void assign(T& member, const T& value, void (ChatClient::*signal)()) {
        if (member == value) {
            return;
        }
        member = value;
        (this->*signal)();
    }
    void setState(State state);

    void sendAPNsToken();
    // A welcome for another account than the last one must not show that account's private state.
    void forgetPreviousAccount(const std::string& account);
    // Removes the sign-on's saved password and remembered-device token from the keyring, where the
    // settings say one was saved or the keyring lists one (saved_passwords.hpp).
    void forgetSavedPassword(const OwnKeyring& own, const std::string& typed, Sentence failure,
                             std::string_view kind = {});
    // Whose a welcome with this number is: the number at the host, which is the server's word, and the
    // keyring account of the name typed, which is the member's. Two names typed are two accounts even
    // when a server gives both one number.
    std::string welcomedAccount(int64_t number) const;

    // Every model, and this session's own values, drop what lived only as long as `lifetime`.
    void endLifetime(Lifetime lifetime);

    Environment environment_;
    UserDefaults& defaults_;
    Timers& timers_;
#define VELMORIN_MODEL_MEMBER(Type, name, made) std::unique_ptr<Type> name##_;
    VELMORIN_SESSION_MODELS(VELMORIN_MODEL_MEMBER)
#undef VELMORIN_MODEL_MEMBER
    std::unique_ptr<Uploads> uploads_;
    std::unique_ptr<ConnectionStatus> connectionStatus_;
    std::unique_ptr<SessionControls> controls_;
    SessionValues values_;

    State state_ = State::signedOff;
    std::optional<TrustPrompt> trustPrompt_;
    bool userRejectedCertificate_ = false;
    // The connection whose handshake waits on the member's answer to the trust question. The server
    // gives a handshake only a few seconds, so it may close the connection while the member reads.
    struct TrustWait {
        uint64_t serial = 0;
        Mode mode = Mode::signOn;
        bool answered = false;
        // The connection ended before the answer came.
        bool closed = false;
    };
    std::optional<TrustWait> trustWait_;
    WindowOpener openIMWindow_{};
    WindowOpener openNamedWindow_{};
    WindowOpener openRoomWindow_{};
    WindowOpener openGroupChatWindow_{};
    WindowOpener openOutsideIMWindow_{};
    FirstSignOnHook onFirstSignOn_{};

    ServerConnection* connection_ = nullptr;
    LineBuffer lines_;
    // Lines read but not handled yet; the next slice is asked for while some are left.
    ReceivedBacklog backlog_;
    bool sliceAsked_ = false;
    bool inSlice_ = false;
    // Reading waits for the chat logs to catch up.
    bool waitingForLogs_ = false;
    Keeping::MemberKeyed<std::map<int64_t, PendingReply>> pendingReplies_;
    int64_t serverProtocolVersion_ = 1;
    std::optional<Credentials> credentials_;
    // Counts sign-ons, so that keyring answers for an earlier one are told apart.
    uint64_t signOnAttempt_ = 0;
    int64_t reconnectAttempt_ = 0;
    std::unique_ptr<Timer> reconnectTask_;
    bool serverIsRestarting_ = false;
    std::unique_ptr<Timer> heartbeat_;
    std::unique_ptr<Timer> statsRefresh_;
    // Open heartbeat answer windows by number; each only acts on the connection it was opened for. The
    // session's own heartbeat opens one a period, each ending within seconds: a handful at most.
    Keeping::KeptMap<uint64_t, std::unique_ptr<Timer>> answerWindows_;
    uint64_t nextAnswerWindow_ = 0;
    std::unique_ptr<Timer> signOnDeadline_;
    std::unique_ptr<Timer> steadyConnection_;
    // Chunks the connection handed on that the session has not read yet (the backlog holds those read).
    int64_t chunksWaiting_ = 0;
    // Heartbeat answer windows that ended while the server's bytes were still unread, by window, with
    // whether the ping was answered and the connection it probed.
    Keeping::KeptMap<uint64_t, std::pair<std::shared_ptr<bool>, uint64_t>> deferredHeartbeats_;
    UndecodableLineLog undecodableLines_;
    // Tells connections apart: callbacks of a connection that is no longer current do nothing.
    uint64_t connectionSerial_ = 0;
    // Request tags: never reused, across reconnects and sessions too.
    int64_t nextRequestID_ = 1;
    // History pages the running catch-up has asked for; it stops at IMRules::mostHistoryPages.
    int historyPagesAsked_ = 0;
    // A sample session's requests wait unanswered instead of failing for want of a connection.
    bool holdsRequests_ = false;
};

} // namespace velmorin
