#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/chat_client_platform.hpp"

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
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return ReconnectPolicy::randomFraction(*engine); };
}

} // namespace

ChatClient::ChatClient(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)),
      defaults_(environment_.defaults != nullptr ? *environment_.defaults : UserDefaults::standard()),
      timers_(environment_.timers != nullptr ? *environment_.timers : systemTimers()),
      account_(std::make_unique<Account>(*this, defaults_, timers_, environment_.idle, environment_.services.sounds,
                                         environment_.services.networks)),
      buddyList_(std::make_unique<BuddyList>(*this, defaults_, environment_.services.sounds)),
      encryption_(std::make_unique<Encryption>(*this)),
      conversations_(std::make_unique<Conversations>(*this, defaults_, environment_.services.transcripts,
                                                     environment_.services.sounds)),
      operators_(std::make_unique<Operators>(*this)),
      groupChats_(std::make_unique<GroupChats>(*this, defaults_, environment_.services.sounds,
                                               environment_.services.transcripts)),
      apps_(std::make_unique<Apps>(*this, defaults_, timers_, environment_.services.sounds)),
      rooms_(std::make_unique<Rooms>(*this, environment_.services.sounds, environment_.services.transcripts)),
      uploads_(std::make_unique<Uploads>(*this)),
      lines_(LineCodec::maxIncomingLineBytes) {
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
            guard->send(client::ReportNetworkMisses{.network = network, .protocol = protocol, .misses = misses});
            return true;
        });
    if (!environment_.nowPlaying) {
        environment_.nowPlaying = NowPlaying::system(defaults_, timers_);
    }
    followPlatformEvents(*this, environment_);
}

bool ChatClient::isQuitting = false;

ChatClient::~ChatClient() {
    // Nothing may call back into a half-destroyed session.
    pendingReplies_.clear();
    waitingAsks_.clear();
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
    if (auto stored = defaults.string(key)) {
        return *stored;
    }
    const std::string made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    defaults.set(key, made);
    return made;
}

void ChatClient::setState(State state) { assign(state_, state, &ChatClient::stateChanged); }

void ChatClient::setLastError(const std::optional<std::string>& text) {
    assign(values_.lastError, text, &ChatClient::lastErrorChanged);
}

void ChatClient::setActivity(const std::optional<Activity>& activity) {
    account_->setMyActivity(activity);
    if (state_ == State::signedOn && serverSupports(Capability::activity)) {
        send(client::SetActivity{.activity = activity});
    }
}

bool ChatClient::serverSupports(std::string_view capability) const {
    return Capability::lists(values_.serverCapabilities, capability);
}

void ChatClient::setApnsToken(const std::optional<APNsToken>& value) {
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

std::optional<std::string> ChatClient::connectedServer() const {
    if (!credentials_) {
        return std::nullopt;
    }
    return credentials_->host + ":" + std::to_string(credentials_->port);
}


Account& ChatClient::account() { return *account_; }
const Account& ChatClient::account() const { return *account_; }
BuddyList& ChatClient::buddyList() { return *buddyList_; }
const BuddyList& ChatClient::buddyList() const { return *buddyList_; }
Encryption& ChatClient::encryption() { return *encryption_; }
const Encryption& ChatClient::encryption() const { return *encryption_; }
Conversations& ChatClient::conversations() { return *conversations_; }
const Conversations& ChatClient::conversations() const { return *conversations_; }
Operators& ChatClient::operators() { return *operators_; }
const Operators& ChatClient::operators() const { return *operators_; }
GroupChats& ChatClient::groupChats() { return *groupChats_; }
const GroupChats& ChatClient::groupChats() const { return *groupChats_; }
Apps& ChatClient::apps() { return *apps_; }
const Apps& ChatClient::apps() const { return *apps_; }
Rooms& ChatClient::rooms() { return *rooms_; }
const Rooms& ChatClient::rooms() const { return *rooms_; }
Uploads& ChatClient::uploads() { return *uploads_; }

} // namespace velmorin
