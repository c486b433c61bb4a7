/*
 * Runs one account's session on an outside network: this class owns the sockets and timers, while
 * the session object decides what to say. Socket events, timers and the member's actions go to the
 * session, whose methods return steps that perform() carries out as connects, sends, closes or
 * events. A step can end the session, so code that goes on after perform() has to check session_
 * again. stop() takes a session down, both before a new sign-on and after an end. Socket serial
 * numbers tell late signals of a replaced socket from those of the current one.
 */
#include "clientkit/outside/network_connection.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/outside/networks.hpp"
#include "oscar/session/oscar_session.hpp"
#include "oscar/toc/toc_session.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmorin {
namespace {

constexpr auto keepAliveEvery = std::chrono::seconds(60);
// A port no socket takes means the protocol's usual one.
constexpr uint16_t fallbackPort = 5190;
// A closing socket whose peer never takes the last bytes is cut off after this long.
constexpr int closingGraceMs = 10'000;

std::optional<std::string> describe(const QTcpSocket& socket, QAbstractSocket::SocketError error) {
    // A clean end of the stream has no description.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return std::nullopt;
    }
    return socket.errorString().toStdString();
}

// A view, not a copy: the byte array has to outlive the use of the span.
std::span<const uint8_t> span(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Whether the socket holds more of ours than its peer may leave unread.
bool write(QTcpSocket& socket, const Bytes& bytes) {
    socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // True while no more than writeBufferMost bytes wait to go out. The callers take false as a
    // peer that has stopped reading and close the socket, which keeps the buffer from growing
    // without end.
    return socket.bytesToWrite() <= NetworkConnection::writeBufferMost;
}

// Delay of the automatic sign-on after `attempt` earlier ones: 15 s doubling, at most 300 s.
std::chrono::milliseconds retryDelay(int attempt) {
    // Attempts 0 to 4 give 15, 30, 60, 120 and 240 s; attempt 5 would give 480 and is cut to 300.
    // Holding the exponent at 5 keeps the power small however many attempts there were.
    const double seconds = std::min(15.0 * std::pow(2.0, std::min(attempt, 5)), 300.0);
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

} // namespace

// Splits the marketing version at its dots and takes the first three usable numbers as major,
// minor and point. A piece that is skipped does not hold its place: "2.x.7" gives 2, 7, 0.
NetworkServices::Identity NetworkServices::clientIdentity() {
    Identity identity{.name = "Velmorin " + std::string(VelmorinVersion::marketing),
                      .build = static_cast<uint16_t>(VelmorinVersion::build)};
    std::vector<uint16_t> numbers;
    std::string_view rest = VelmorinVersion::marketing;
    while (!rest.empty() && numbers.size() < 3) {
        const auto dot = rest.find('.');
        const std::string_view piece = rest.substr(0, dot);
        // The last piece has no dot after it, so the rest becomes empty and the loop ends.
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // Empty pieces and pieces that are no number from 0 to 65535 are skipped.
        if (!piece.empty() && error == std::errc{} && end == piece.data() + piece.size() && value <= 65535) {
            numbers.push_back(static_cast<uint16_t>(value));
        }
    }
    // A short version is filled up with zeros: "1.4" becomes 1, 4, 0.
    numbers.resize(3, 0);
    identity.major = numbers[0];
    identity.minor = numbers[1];
    identity.point = numbers[2];
    return identity;
}

std::unique_ptr<AIMSession> NetworkServices::standardSession(AIMProtocol kind, const NetworkAccount& account,
                                                             const std::string& password) {
    const Identity identity = clientIdentity();
    OSCARSession::Account login{
        .host = account.host, .port = account.port, .screenName = account.screenName, .password = password};
    OSCARSession::Client client{.name = identity.name,
                                .major = identity.major,
                                .minor = identity.minor,
                                .point = identity.point,
                                .build = identity.build};
    switch (kind) {
    case AIMProtocol::oscar:
        return std::make_unique<OSCARSession>(std::move(login), std::move(client));
    case AIMProtocol::toc:
        return std::make_unique<TOCSession>(std::move(login), std::move(client));
    }
    return nullptr;
}

// The id is read from the parameter before the parameter is moved into account_, and the screen
// name is read from account_ after it. Members are set up in the order they are declared, so the
// declarations have to keep id_ before account_, account_ before screenName_, and services_ before
// requests_.
NetworkConnection::NetworkConnection(NetworkAccount account, Networks& networks,
                                     std::shared_ptr<const NetworkServices> services, QObject* parent)
    : QObject(parent), id_(QUuid::fromString(QString::fromStdString(account.id))),
      account_(std::move(account)), screenName_(account_.screenName), networks_(&networks),
      services_(std::move(services)),
      requests_(services_->timers,
                [this](const OutsideRequests::Request& request) { requestRanOut(request); }) {
    // Without timers these three stay null, and keep-alives, automatic retries and the sign-on
    // deadline do not happen. Code that uses one of them therefore tests it first.
    if (services_->timers != nullptr) {
        keepAlive_ = services_->timers->make();
        retry_ = services_->timers->make();
        signOnDeadline_ = services_->timers->make();
    }
}

NetworkConnection::NetworkConnection(NetworkAccount account, std::string screenName, QObject* parent)
    : QObject(parent), id_(QUuid::createUuid()), account_(std::move(account)),
      screenName_(std::move(screenName)), services_(std::make_shared<NetworkServices>()),
      requests_(nullptr, [](const OutsideRequests::Request&) {}) {}

std::string NetworkConnection::serviceLabel() const {
    return networks_ ? account_.serviceLabel(networks_->accounts()) : account_.serviceName();
}

NetworkConnection::~NetworkConnection() = default;

// A failed connection still counts as trying while a retry time is set; a failure without one is
// final until somebody signs on again.
bool NetworkConnection::isSignedOnOrTrying() const {
    switch (state_.kind) {
    case State::Kind::connecting:
    case State::Kind::online:
        return true;
    case State::Kind::failed:
        return state_.retryAt.has_value();
    case State::Kind::offline:
        return false;
    }
    return false;
}

// Changes what is stored and leaves a running session alone. The new host, port or protocol counts
// from the next signOn(), which makes its session from account_.
void NetworkConnection::setAccount(NetworkAccount account) {
    if (account_ != account) {
        account_ = std::move(account);
        emit accountChanged();
    }
}

void NetworkConnection::signOn(const std::string& password) {
    // Ends any earlier session first. stop() leaves password_ and the retry count alone, and must:
    // the retry timer passes password_ itself as the argument, and the count carries the growing
    // delay from one attempt to the next.
    stop();
    password_ = password;
    const NetworkServices::SessionMaker& make =
        services_->makeSession ? services_->makeSession
                               : NetworkServices::SessionMaker(&NetworkServices::standardSession);
    session_ = make(account_.kind, account_, password);
    if (!session_) {
        return;
    }
    // The session is idle: it applies these at sign-on, so their outputs are nothing to perform.
    (void)session_->setAway(awayMessage_);
    (void)session_->setInvisible(invisible_);
    (void)session_->setProfile(account_.profile);
    (void)session_->setIcon(myIcon_ ? std::optional<Bytes>(Bytes(myIcon_->begin(), myIcon_->end()))
                                    : std::nullopt);
    if (screenName_ != account_.screenName) {
        screenName_ = account_.screenName;
        emit screenNameChanged();
    }
    Log::connection().info("AIM: signing on to " + account_.host + ":" + std::to_string(account_.port) +
                           " over " + std::string(AIMProtocols::label(account_.kind)));
    perform(session_->start());
    // Comes after the first steps were performed, because they may already have ended the session;
    // armSignOnDeadline() looks at what is left.
    armSignOnDeadline();
}

void NetworkConnection::signOff() {
    // A waiting retry is called off first, or it could sign the member on again after a wanted
    // sign-off. The count goes back to zero, so a later failure starts again at 15 s.
    if (retry_) {
        retry_->stop();
    }
    retryAttempt_ = 0;
    if (session_) {
        // The session's last steps are performed before stop(). If they close the connection,
        // closeMain() has by then taken the socket out of connection_, so stop() does not cut off
        // the farewell.
        perform(session_->signOff());
    }
    stop();
    setState(State::offline());
}

void NetworkConnection::needsPassword() {
    // No retry time is given, so isSignedOnOrTrying() turns false. Trying again without a password
    // would lead nowhere.
    setState(State::failed(Sentence::words(needsPasswordText)));
}

void NetworkConnection::passwordUnreadable() {
    setState(State::failed(Sentence::words(keyringUnreadableText)));
}

void NetworkConnection::setStatus(const std::optional<std::string>& away, bool invisible) {
    // On a protocol that cannot hide, a wish to be invisible counts as visible, so invisible_
    // holds what really applies and no signal is sent for a wish without effect.
    const bool effective = invisible && AIMProtocols::canBeInvisible(account_.kind);
    if (away != awayMessage_) {
        // The new value is kept even with no session, since signOn() passes it to the next one. It
        // is stored before the signal, so a listener that reads it back finds the new value.
        awayMessage_ = away;
        emit awayMessageChanged();
        if (session_) {
            perform(session_->setAway(away));
        }
    }
    if (effective != invisible_) {
        invisible_ = effective;
        emit invisibleChanged();
        if (session_) {
            perform(session_->setInvisible(effective));
        }
    }
}

void NetworkConnection::setIdle(const std::optional<Date>& since) {
    if (since == idleSince_) {
        return;
    }
    idleSince_ = since;
    if (session_) {
        perform(session_->setIdle(since));
    }
}

// Reaches a running session and stores nothing here. The next sign-on takes the profile from
// account_, so a change that is to last has to be made there as well.
void NetworkConnection::setProfile(const std::string& profile) {
    if (session_) {
        perform(session_->setProfile(profile));
    }
}

void NetworkConnection::setIcon(const std::optional<QByteArray>& icon) {
    // Kept for the next sign-on as well, which hands myIcon_ to the new session.
    myIcon_ = icon;
    if (session_) {
        perform(
            session_->setIcon(icon ? std::optional<Bytes>(Bytes(icon->begin(), icon->end())) : std::nullopt));
    }
}

// Performs the steps in the order given, which matters: a connect followed by a send works because
// the bytes wait in the new socket's buffer, while a send placed first would go to the old socket
// or nowhere. The list belongs to the caller and not to the session, so it lasts even if an event
// on the way ends the session.
void NetworkConnection::perform(const Outputs& outputs) {
    for (const OSCAROutput& output : outputs) {
        std::visit(
            [this](const auto& step) {
                using T = std::decay_t<decltype(step)>;
                if constexpr (std::is_same_v<T, OSCAROutput::Connect>) {
                    open(step.host, step.port);
                } else if constexpr (std::is_same_v<T, OSCAROutput::Send>) {
                    send(step.bytes);
                } else if constexpr (std::is_same_v<T, OSCAROutput::OpenLink>) {
                    openLink(step.id, step.host, step.port);
                } else if constexpr (std::is_same_v<T, OSCAROutput::SendLink>) {
                    sendLink(step.id, step.bytes);
                } else if constexpr (std::is_same_v<T, OSCAROutput::CloseLink>) {
                    if (const auto link = links_.find(step.id); link != links_.end()) {
                        // Copied out because erasing the entry ends the reference. The link leaves
                        // the table before its socket is dropped, so nothing can find it half
                        // closed.
                        const Socket socket = link->second;
                        links_.erase(link);
                        drop(socket);
                    }
                } else if constexpr (std::is_same_v<T, OSCAROutput::Event>) {
                    handle(step.event);
                } else {
                    closeMain();
                }
            },
            output.value);
    }
}

void NetworkConnection::send(const Bytes& bytes) {
    // With no connection the bytes are dropped quietly. That is what happens to sends left in a
    // list whose earlier step closed the connection.
    if (!connection_ || write(*connection_->socket, bytes)) {
        return;
    }
    Log::connection().error("AIM: " + account_.host + " leaves more than " + std::to_string(writeBufferMost) +
                            " bytes unread; closing the connection");
    const Socket unread = *connection_;
    // Cleared before the session is told, so that sends or closes it returns in answer find no
    // connection and do nothing.
    connection_.reset();
    drop(unread);
    if (session_) {
        perform(session_->connectionClosed(std::string(notReadingText)));
    }
    // Set last because stop(), which the session's end can lead to, clears the problem; set
    // earlier, the text could be lost.
    setProblem(Sentence::words(notReadingText));
}

void NetworkConnection::sendLink(LinkID link, const Bytes& bytes) {
    // Works as send() does, but for one link: the main connection stays up, and the session learns
    // which link went.
    const auto found = links_.find(link);
    if (found == links_.end() || write(*found->second.socket, bytes)) {
        return;
    }
    Log::connection().error("AIM: a link to " + account_.host + " leaves more than " +
                            std::to_string(writeBufferMost) + " bytes unread; closing it");
    const Socket unread = found->second;
    links_.erase(found);
    drop(unread);
    if (session_) {
        perform(session_->linkClosed(link, std::string(notReadingText)));
    }
}

NetworkConnection::Socket NetworkConnection::makeSocket() {
    // The socket is a child of this object, so one that is still closing goes when the connection
    // object does.
    auto* socket = new QTcpSocket(this);
    // While handling is behind, what a flooding server sends more waits in the system's buffers.
    socket->setReadBufferSize(4 * largestRead);
    return Socket{socket, ++serials_};
}

void NetworkConnection::start(const Socket& socket, const std::string& host, uint16_t port) {
    // Bytes written before the socket is connected wait in its buffer.
    socket.socket->connectToHost(QString::fromStdString(host), port == 0 ? fallbackPort : port);
}

void NetworkConnection::open(const std::string& host, uint16_t port) {
    // A new connect replaces the old socket at once, without waiting for its unsent bytes.
    if (connection_) {
        drop(*connection_);
        connection_.reset();
    }
    const Socket made = makeSocket();
    connection_ = made;
    QTcpSocket* socket = made.socket;
    const uint64_t serial = made.serial;
    // The handlers capture the serial by value. If socket 4 is replaced by socket 5, a late call
    // for 4 finds 5 in connection_ and does nothing. They are attached before start(), so no early
    // signal is missed.
    connect(socket, &QTcpSocket::connected, this, [this, serial] {
        if (isCurrent(serial) && session_) {
            perform(session_->connected());
        }
    });
    // A slice already asked for reads what came when its turn comes.
    connect(socket, &QTcpSocket::readyRead, this, [this, serial] {
        if (isCurrent(serial) && !sliceAsked_) {
            handleSlice();
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, serial, socket](QAbstractSocket::SocketError error) {
                mainEnded(serial, describe(*socket, error));
            });
    connect(socket, &QTcpSocket::disconnected, this, [this, serial] { mainEnded(serial, std::nullopt); });
    start(made, host, port);
}

bool NetworkConnection::isCurrent(uint64_t serial) const {
    return connection_ && connection_->serial == serial;
}

bool NetworkConnection::isCurrentLink(LinkID link, uint64_t serial) const {
    const auto found = links_.find(link);
    return found != links_.end() && found->second.serial == serial;
}

void NetworkConnection::openLink(LinkID link, const std::string& host, uint16_t port) {
    // Opening a link under a number still in use replaces the old socket, just as open() does for
    // the main connection.
    if (const auto old = links_.find(link); old != links_.end()) {
        const Socket socket = old->second;
        links_.erase(old);
        drop(socket);
    }
    const Socket made = makeSocket();
    links_[link] = made;
    QTcpSocket* socket = made.socket;
    const uint64_t serial = made.serial;
    connect(socket, &QTcpSocket::connected, this, [this, link, serial] {
        if (isCurrentLink(link, serial) && session_) {
            perform(session_->linkOpened(link));
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, link, serial] { readLink(link, serial); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, link, serial, socket](QAbstractSocket::SocketError error) {
                linkEnded(link, serial, describe(*socket, error));
            });
    connect(socket, &QTcpSocket::disconnected, this,
            [this, link, serial] { linkEnded(link, serial, std::nullopt); });
    start(made, host, port);
}

void NetworkConnection::readLink(LinkID link, uint64_t serial) {
    // The link is looked up anew on each turn, because performing the session's answer may close
    // it or put another socket under the same number. A kept pointer or iterator could then be
    // stale.
    while (isCurrentLink(link, serial) && links_.at(link).socket->bytesAvailable() > 0) {
        const QByteArray chunk = links_.at(link).socket->read(largestRead);
        if (session_ && !chunk.isEmpty()) {
            perform(session_->linkReceived(link, span(chunk)));
        }
    }
}

void NetworkConnection::linkEnded(LinkID link, uint64_t serial, std::optional<std::string> error) {
    // An error and the disconnect that follows it both lead here. The first call takes the link
    // out of the table, so a second one stops at this test and the session hears of one end.
    if (!isCurrentLink(link, serial)) {
        return;
    }
    // Bytes that came in before the end are handed over first, or the session would lose the tail
    // of what the server sent. Their handling may itself close the link, hence the second test.
    readLink(link, serial);
    if (!isCurrentLink(link, serial)) {
        return;
    }
    const Socket ended = links_.at(link);
    links_.erase(link);
    drop(ended);
    // Told after the table is cleared, so if the session answers by opening the same link number
    // again, the new entry is left in place.
    if (session_) {
        perform(session_->linkClosed(link, std::move(error)));
    }
}

void NetworkConnection::drop(const Socket& socket) {
    // From here on nothing of this socket reaches the connection.
    QObject::disconnect(socket.socket, nullptr, this, nullptr);
    socket.socket->abort();
    // Deleted later and not here, since this may run inside a signal of the same socket.
    socket.socket->deleteLater();
}

void NetworkConnection::closeMain() {
    if (!connection_) {
        return;
    }
    QTcpSocket* socket = connection_->socket;
    // Given up at once, so a new connection can be opened while the old socket is still sending
    // its last bytes on its own.
    connection_.reset();
    QObject::disconnect(socket, nullptr, this, nullptr);
    // The last bytes written (a farewell) still go out before the socket closes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is the timer's context, so a socket that closes in time and is deleted takes this
    // call with it. It also clears up a socket that gives no disconnect signal, such as one not
    // connected at the time.
    QTimer::singleShot(closingGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

void NetworkConnection::startKeepAlive() {
    if (!keepAlive_) {
        return;
    }
    // Each keep-alive sets up the next one instead of repeating by itself, so the chain breaks off
    // when a step has ended the session.
    keepAlive_->start(keepAliveEvery, [this] {
        if (!session_) {
            return;
        }
        perform(session_->keepAlive());
        if (session_) {
            startKeepAlive();
        }
    });
}

void NetworkConnection::armSignOnDeadline() {
    // Nothing to wait for when there is no session any more or it is already online.
    if (signOnDeadline_ && session_ && !session_->isOnline()) {
        signOnDeadline_->start(signOnTimeout, [this] { signOnTimedOut(); });
    }
}

void NetworkConnection::signOnTimedOut() {
    // The deadline may run out after sign-on succeeded, so success is tested here and a working
    // connection is not cut.
    if (!session_ || session_->isOnline()) {
        return;
    }
    Log::connection().error("AIM: no answer from " + account_.host + " in " +
                            std::to_string(signOnTimeout.count()) + "s; giving up on this sign-on");
    // A server that never answers is a connection that never worked: the session ends with a reason and
    // may be retried on the usual schedule.
    if (connection_) {
        // The silent socket is dropped before the session is told, which keeps a late answer from
        // reaching a session that has been given up.
        const Socket silent = *connection_;
        connection_.reset();
        drop(silent);
    }
    perform(session_->connectionClosed(std::string(signOnTimedOutText)));
}

void NetworkConnection::signedOff(const std::optional<Sentence>& reason) {
    // Read before stop() drops the session.
    const bool canRetry = session_ && session_->canRetry();
    stop();
    // No reason means a wanted end: the state is offline and no retry follows.
    if (!reason) {
        setState(State::offline());
        return;
    }
    Log::connection().info("AIM: signed off from " + account_.host + ": " + reason->sent());
    // A retry needs three things: the session thought it useful before it was dropped, a password
    // is kept, and there is a timer. Failing one, the state is failed with no retry time.
    if (canRetry && !password_.empty() && retry_) {
        // The delay uses the count before it is raised, so the first retry comes after 15 s and
        // the second after 30 s.
        const auto delay = retryDelay(retryAttempt_);
        ++retryAttempt_;
        setState(State::failed(*reason, now() + delay));
        retry_->start(delay, [this] {
            // The state is read again when the time comes. If something else has changed it
            // meanwhile, for instance needsPassword(), which sets a failure with no retry time,
            // the retry is left out.
            if (state_.kind == State::Kind::failed && state_.retryAt) {
                signOn(password_);
            }
        });
    } else {
        setState(State::failed(*reason));
    }
}

// Takes down the session and what belongs to it, but sets no state and leaves the retry timer, its
// count and the password alone; callers deal with those. It may run with no session at all, and
// the tests for empty lists then keep it from sending signals that nothing changed.
void NetworkConnection::stop() {
    if (keepAlive_) {
        keepAlive_->stop();
    }
    if (signOnDeadline_) {
        signOnDeadline_->stop();
    }
    if (connection_) {
        const Socket socket = *connection_;
        connection_.reset();
        drop(socket);
    }
    // The table is emptied before the sockets are dropped, so a link already counts as gone while
    // its socket closes.
    const auto links = std::exchange(links_, {});
    for (const auto& [number, socket] : links) {
        drop(socket);
    }
    iconsAsked_.clear();
    requests_.clear();
    // What the ended session's bytes asked for is done with it.
    received_.clear();
    // Session methods return their steps instead of calling back, so when a step from perform()
    // leads here, the method that made it has already returned.
    session_.reset();
    if (!groups_.empty()) {
        groups_.clear();
        emit groupsChanged();
    }
    if (!buddies_.empty()) {
        buddies_.clear();
        emit buddiesChanged();
    }
    // The keys are copied and the table cleared before the first signal, so a listener that asks
    // about one buddy finds nobody typing.
    const std::vector<std::string> typing = typing_.keys();
    typing_.clear();
    for (const std::string& key : typing) {
        emit typingChanged(QString::fromStdString(key));
    }
    // A problem belongs to the session that had it. Code that wants one to show after an end has
    // to set it after this call.
    setProblem(std::nullopt);
    // The next sign-on's server says again whether it keeps IMs for offline buddies.
    if (!refusedKeeping_.empty()) {
        refusedKeeping_.clear();
        emit keepsForOfflineChanged();
    }
    sent_.clear();
    // Messages with no answer yet are marked as failed, since the session that would have heard of
    // their delivery is gone. They are moved out first, so the loop does not run over a table that
    // its own calls could change.
    const auto pending = std::exchange(sending_, {});
    for (const auto& [message, entry] : pending) {
        setDelivery(ChatLine::Delivery::failed(Sentence::words(signedOffText)), entry.key, entry.line);
    }
    // An info still loading gets no answer from an ended session; what the window had shown stays.
    std::vector<std::string> loading;
    // The keys are gathered first because setInfo() may change infos_, which must not happen while
    // it is being walked.
    for (const auto& [key, info] : infos_) {
        if (std::holds_alternative<Info::Loading>(info.value)) {
            loading.push_back(key);
        }
    }
    for (const std::string& key : loading) {
        setInfo(key, Info{Info::Unavailable{notSignedOnText()}});
    }
}

// Runs one change of the buddy list on the session and performs its steps. An empty result means
// that the change was handed over, not that the server took it; otherwise the sentence says why
// nothing was done.
std::optional<Sentence> NetworkConnection::edit(const std::function<Outputs(AIMSession&)>& call) {
    // The engines drop an edit while not online without a word.
    if (!session_ || !isOnline()) {
        return notSignedOnText();
    }
    Outputs outputs;
    // Just the making of the steps is guarded. If it throws, outputs is still empty and nothing
    // has been sent, so the list on the server is as it was.
    try {
        outputs = call(*session_);
    } catch (const std::length_error&) {
        // A server list so large that the edit cannot be written in one frame.
        Sentence tooLarge("The buddy list is too large to change.");
        setProblem(tooLarge);
        return tooLarge;
    }
    perform(outputs);
    return std::nullopt;
}

void NetworkConnection::setOnline(bool online) {
    setState(online ? State::online() : State::offline());
}

void NetworkConnection::setGroups(std::vector<OSCARGroup> groups) {
    // Signals only on a real change, and after storing, so listeners read the new value.
    // setBuddies(), setState() and setProblem() keep to the same rule.
    if (groups_ != groups) {
        groups_ = std::move(groups);
        emit groupsChanged();
    }
}

void NetworkConnection::setBuddies(std::map<std::string, OSCARBuddy> buddies) {
    if (buddies_ != buddies) {
        buddies_ = std::move(buddies);
        emit buddiesChanged();
    }
}

void NetworkConnection::setState(State state) {
    if (state_ != state) {
        state_ = std::move(state);
        emit stateChanged();
    }
}

void NetworkConnection::setProblem(std::optional<Sentence> problem) {
    if (problem_ != problem) {
        problem_ = std::move(problem);
        emit problemChanged();
    }
}

Date NetworkConnection::now() const {
    // Taken from the services, so the retry time shown in the state follows the clock they supply.
    return services_->clock();
}

} // namespace velmorin
