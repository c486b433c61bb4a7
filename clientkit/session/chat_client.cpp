/*
 * Builds and ends the chat session and answers for its small values. The constructor settles on
 * the caller's or the shared settings and timers, makes the models and helpers, then hooks the
 * session to network misses, platform events and name holders. setState(), setLastError() and
 * setApnsToken() store before they signal and stay silent on an equal value. Activity and network
 * misses go out only while signed on to a server that lists the capability.
 */
#include "clientkit/session/chat_client_platform.hpp"
#include "clientkit/session/session_controls.hpp"
#include "clientkit/session/session_messages.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/nowplaying/now_playing.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "protocol/wire/capability.hpp"
#include "protocol/wire/line_codec.hpp"

#include "protocol/unicode/unicode.hpp"

#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <random>

namespace velmorin {
namespace {

SystemTimers& systemTimers() {
    static SystemTimers timers;
    return timers;
}

std::function<double()> defaultRandom() {
    // Copies of a std::function copy what it captured, so the engine is shared: they continue one
    // sequence instead of each repeating the same numbers.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return ReconnectPolicy::randomFraction(*engine); };
}

} // namespace

// Members are built in the header's order, so environment_ is filled before defaults_ and timers_
// read it. Both are references: settings or timers passed in must outlive the session.
ChatClient::ChatClient(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)),
      defaults_(environment_.defaults != nullptr ? *environment_.defaults : UserDefaults::standard()),
      timers_(environment_.timers != nullptr ? *environment_.timers : systemTimers()),
#define VELMORIN_MAKE_MODEL(Type, name, made) name##_(std::make_unique<Type> made),
      VELMORIN_SESSION_MODELS(VELMORIN_MAKE_MODEL)
#undef VELMORIN_MAKE_MODEL
          uploads_(std::make_unique<Uploads>(*this)),
      connectionStatus_(std::make_unique<ConnectionStatus>(*this)),
      controls_(std::make_unique<SessionControls>(*this)), lines_(LineCodec::maxIncomingLineBytes) {
    if (!environment_.random) {
        environment_.random = defaultRandom();
    }
    // Misses go to the main server only while signed on to one that collects them; the store keeps
    // them otherwise. The guard stands in for the session once it is gone.
    environment_.services.networks->setMissReporter(
        [guard = QPointer<ChatClient>(this)](const std::string& network, const std::string& protocol,
                                             const std::vector<NetworkMiss>& misses) {
            if (guard.isNull() || guard->state() != State::signedOn ||
                !guard->serverSupports(Capability::networkMisses)) {
                return false;
            }
            guard->send(
                client::ReportNetworkMisses{.network = network, .protocol = protocol, .misses = misses});
            // Handed to send(), which waits for no answer, so true doesn't confirm that the server
            // got the misses.
            return true;
        });
    if (!environment_.nowPlaying) {
        environment_.nowPlaying = NowPlaying::system(defaults_, timers_);
    }
    followPlatformEvents(*this, environment_);
    // Any message or presence that names a name's holder may show the name passed to another member.
    connect(buddyList_.get(), &BuddyList::holderSeen, this, &ChatClient::noteNameHolder);
}

bool ChatClient::isQuitting = false;

void ChatClient::setQuitting(bool quitting) {
    isQuitting = quitting;
    // A keyring prompt nobody will answer must not hold the end: the pool the application waits for on
    // its way out may be running one.
    Keychain::setEnding(quitting);
}

// Requests still waiting are dropped here without a call to their onLost, which could reach into
// the session being destroyed.
ChatClient::~ChatClient() {
    // Nothing may call back into a half-destroyed session.
    pendingReplies_.clear();
    if (connection_ != nullptr) {
        connection_->cancel();
    }
}

const std::vector<std::string>& ChatClient::capabilities() {
    static const std::vector<std::string> words = advertisedCapabilities();
    return words;
}

std::string ChatClient::deviceID(UserDefaults& defaults) {
    static constexpr std::string_view key = "deviceID";
    // A stored value that isn't a string reads as missing, so it is replaced by a new identifier.
    if (auto stored = defaults.string(key)) {
        return *stored;
    }
    const std::string made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    // If the settings file can't be written, the identifier lasts for this run only and the next
    // run makes another.
    defaults.set(key, made);
    return made;
}

void ChatClient::setState(State state) {
    assign(state_, state, &ChatClient::stateChanged);
}

void ChatClient::setLastError(const std::optional<Sentence>& text) {
    assign(values_.lastError, text, &ChatClient::lastErrorChanged);
}

void ChatClient::setActivity(const std::optional<Activity>& activity) {
    // The model takes the activity in any state, signed on or not; an empty one is sent too.
    account_->setMyActivity(activity);
    if (state_ == State::signedOn && serverSupports(Capability::activity)) {
        send(client::SetActivity{.activity = activity});
    }
}

bool ChatClient::serverSupports(std::string_view capability) const {
    return Capability::lists(values_.serverCapabilities, capability);
}

void ChatClient::setApnsToken(const std::optional<APNsToken>& value) {
    // An equal token must stop here or it would be sent again; assign() doesn't tell its caller
    // whether anything changed.
    if (values_.apnsToken == value) {
        return;
    }
    values_.apnsToken = value;
    emit apnsTokenChanged();
    sendAPNsToken();
}

std::optional<std::string> ChatClient::serverHost() const {
    if (!credentials_) {
        return std::nullopt;
    }
    return credentials_->host;
}

// Read from the sign-on's credentials, not from connection_, so an answer doesn't prove a live
// connection. Host "example" with port 5000 gives "example:5000".
std::optional<std::string> ChatClient::connectedServer() const {
    if (!credentials_) {
        return std::nullopt;
    }
    return credentials_->host + ":" + std::to_string(credentials_->port);
}

// The header declares these accessors from the same model list, so a model added there gets both
// overloads here. The pointers are dereferenced unchecked, as the constructor makes every model.
#define VELMORIN_MODEL_ACCESSORS(Type, name, made)                                                           \
    Type& ChatClient::name() {                                                                               \
        return *name##_;                                                                                     \
    }                                                                                                        \
    const Type& ChatClient::name() const {                                                                   \
        return *name##_;                                                                                     \
    }
VELMORIN_SESSION_MODELS(VELMORIN_MODEL_ACCESSORS)
#undef VELMORIN_MODEL_ACCESSORS
Uploads& ChatClient::uploads() {
    return *uploads_;
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_chat_client.cpp"
