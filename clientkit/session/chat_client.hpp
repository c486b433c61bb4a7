#pragma once
// The session: one long-lived connection to a chat server, the sign-on over it, liveness and
// reconnecting, the trust decision for the server's certificate, and the state the windows observe.
// Every observable value has a getter and a change signal; an equal write stays silent except for
// the values that have no equality (they notify on every write).
//
// Requests: send() is fire-and-forget; request() tags the message and routes the reply with that tag
// to its handler; ask() does the same for callers that want the reply as a value. A request whose
// reply can no longer come (no connection, or the connection was torn down) reports that once
// through its lost-handler, and an ask() completes with no message.
#include "clientkit/net/server_connection.hpp"
#include "clientkit/net/server_trust.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/reconnect_policy.hpp"
#include "protocol/wire/server_message.hpp"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class UserDefaults;

// What the session runs on; every member has a working default.
struct ChatClientEnvironment {
    UserDefaults* defaults = nullptr;       // the installation's settings when absent
    Timers* timers = nullptr;               // the system's timers when absent
    std::function<double()> random;         // uniform from 0 to 1 inclusive; the reconnect spread
    QList<QSslCertificate> extraTrustedRoots;  // trusted like the system's roots (tests)
    SessionServices services;
    ReconnectPolicy reconnectPolicy{};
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

    // Seconds.
    static constexpr double heartbeatPeriod = 30;
    static constexpr double heartbeatAnswerWindow = 10;
    static constexpr double statsPeriod = 60;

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

    // The system woke from sleep: overdue deadlines fire, then the connection is checked.
    void systemDidWake();
    // The network path changed; `satisfied` when a route to the internet is there.
    void networkPathChanged(bool satisfied, std::string_view statusName);

    // Applies a message from the server that no request took.
    void handle(const ServerMessage& message);

    // Observed values.
    State state() const { return state_; }
    const std::string& screenName() const { return screenName_; }
    std::optional<int64_t> accountNumber() const { return accountNumber_; }
    const std::string& myAvatar() const { return myAvatar_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    void setLastError(const std::optional<std::string>& text);
    const std::string& motd() const { return motd_; }
    const std::string& serverVersion() const { return serverVersion_; }
    const std::optional<std::string>& reconnectReason() const { return reconnectReason_; }
    const std::optional<QDateTime>& nextReconnectAt() const { return nextReconnectAt_; }
    bool isEncrypted() const { return isEncrypted_; }
    const std::optional<TrustPrompt>& trustPrompt() const { return trustPrompt_; }
    Status myStatus() const { return myStatus_; }
    const std::optional<Activity>& myActivity() const { return myActivity_; }
    bool invisible() const { return invisible_; }
    void setInvisible(bool invisible);
    bool isOperator() const { return isOperator_; }
    const std::vector<AppInfo>& apps() const { return apps_; }
    const std::vector<std::string>& serverCapabilities() const { return serverCapabilities_; }
    const std::optional<PublicStats>& stats() const { return stats_; }

    // Queries.
    bool serverSupports(std::string_view capability) const;
    std::optional<std::string> serverHost() const;
    std::optional<std::string> connectedServer() const;
    int64_t serverProtocolVersion() const { return serverProtocolVersion_; }
    int64_t reconnectAttempt() const { return reconnectAttempt_; }

signals:
    void stateChanged();
    void screenNameChanged();
    void accountNumberChanged();
    void myAvatarChanged();
    void lastErrorChanged();
    void motdChanged();
    void serverVersionChanged();
    void reconnectReasonChanged();
    void nextReconnectAtChanged();
    void isEncryptedChanged();
    void trustPromptChanged();
    void myStatusChanged();
    void myActivityChanged();
    void invisibleChanged();
    void isOperatorChanged();
    void appsChanged();
    void serverCapabilitiesChanged();
    void statsChanged();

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
    ClientMessage firstMessage(const Credentials& credentials, Mode mode) const;

    // Liveness, reconnect, sign-off.
    void startLoops();
    void heartbeatTick();
    void statsTick();
    void checkConnection();
    void retryNowIfReconnecting();
    void connectionLost(const std::optional<ConnectionError>& error);
    void scheduleReconnect();
    void tearDownConnection();
    static std::string describe(const ConnectionError& error);

    // Trust.
    // No equality: every write notifies.
    void setTrustPrompt(std::optional<TrustPrompt> prompt);
    std::optional<bool> shouldTrust(const std::string& server, const std::string& fingerprint, bool systemTrusted,
                                     std::function<void(bool)> then);

    // Sign-on outcome.
    void applyWelcome(const server::Welcome& welcome);
    void applySignOnFailed(const server::SignOnFailed& failed);
    void applyError(const server::Error& error);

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

    Environment environment_;
    UserDefaults& defaults_;
    Timers& timers_;

    State state_ = State::signedOff;
    std::string screenName_;
    std::optional<int64_t> accountNumber_;
    std::string myAvatar_ = "\U0001F642";
    std::optional<std::string> lastError_;
    std::string motd_;
    std::string serverVersion_;
    std::optional<std::string> reconnectReason_;
    std::optional<QDateTime> nextReconnectAt_;
    bool isEncrypted_ = false;
    std::optional<TrustPrompt> trustPrompt_;
    bool userRejectedCertificate_ = false;
    Status myStatus_ = Status::online;
    std::optional<Activity> myActivity_;
    bool invisible_ = false;
    bool isOperator_ = false;
    std::vector<AppInfo> apps_;
    std::vector<std::string> serverCapabilities_;
    std::optional<PublicStats> stats_;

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
    // Open heartbeat answer windows by number; each only acts on the connection it was opened for.
    std::map<uint64_t, std::unique_ptr<Timer>> answerWindows_;
    uint64_t nextAnswerWindow_ = 0;
    // Tells connections apart: callbacks of a connection that is no longer current do nothing.
    uint64_t connectionSerial_ = 0;
    // Request tags: never reused, across reconnects and sessions too.
    int64_t nextRequestID_ = 1;
    bool reportedBackground_ = false;
};

} // namespace velmorin
