/*
 * Runs a server on the local host that speaks the line protocol, plain or over TLS, and keeps its
 * accounts, rooms and sessions in memory. A listener hands each socket to accept, which makes a
 * Peer; read splits its bytes into lines, records each decoded message and passes it to apply,
 * which picks the handler by message type. Handlers find their account through me and reply
 * through write, tell or tellRoom. A Peer stays in peers_ after its socket closes, with a null
 * socket, so code that walks the list has to check for that. Signing on sets peer.member, which
 * opens the chat handlers; close clears it.
 */
#include "testing/server/loopback_server.hpp"

#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QDateTime>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace velmorin::testing {
namespace {

// The first byte of a TLS record: a client that speaks TLS to the plain server.
constexpr char tlsHandshakeRecord = 0x16;

} // namespace

LoopbackServer::LoopbackServer(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // Port 0 lets the system pick a free port, which listen then stores in port_.
    if (!listen(0)) {
        throw std::runtime_error("the loopback server cannot listen");
    }
}

LoopbackServer::~LoopbackServer() = default;

uint16_t LoopbackServer::port() const {
    return port_;
}

// Passing true needs options_.tls to be set, as it is read without a check. The listener isn't
// listening yet; that is left to the caller.
std::unique_ptr<QTcpServer> LoopbackServer::makeListener(bool tls) {
    std::unique_ptr<QTcpServer> listener;
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(options_.tls->certificate);
        config.setPrivateKey(options_.tls->key);
        config.setProtocol(options_.tls12Only ? QSsl::TlsV1_2 : QSsl::TlsV1_2OrLater);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        config.setAllowedNextProtocols({"velmorin"});
        server->setSslConfiguration(config);
        server->setHandshakeTimeout(static_cast<int>(options_.handshakeTimeout.count()));
        listener = std::move(server);
    } else {
        listener = std::make_unique<QTcpServer>();
    }
    QTcpServer* raw = listener.get();
    // One signal may stand for several waiting sockets, so the loop empties the queue. The lambda
    // holds the raw pointer because ownership goes to the caller; the connection ends when the
    // listener is destroyed.
    connect(raw, &QTcpServer::pendingConnectionAvailable, this, [this, raw] {
        while (QTcpSocket* socket = raw->nextPendingConnection()) {
            accept(socket);
        }
    });
    return listener;
}

// Opens up to three listeners and gives false as soon as one can't bind. port_ is read back only
// after binding, since the caller may have passed 0.
bool LoopbackServer::listen(uint16_t port) {
    server_ = makeListener(options_.tls.has_value());
    if (!server_->listen(QHostAddress::LocalHost, port)) {
        return false;
    }
    port_ = server_->serverPort();
    if (options_.ipv6) {
        ipv6Server_ = makeListener(options_.tls.has_value());
        // Uses the port the IPv4 listener just got, so both addresses answer on the same number.
        if (!ipv6Server_->listen(QHostAddress::LocalHostIPv6, port_)) {
            return false;
        }
    }
    if (options_.tls && options_.plainAlongside) {
        plainServer_ = makeListener(false);
        // plainPort_ keeps its value across a stop, so the plain listener comes back on the port
        // it had.
        if (!plainServer_->listen(QHostAddress::LocalHost, plainPort_)) {
            return false;
        }
        plainPort_ = plainServer_->serverPort();
    }
    held_.release();
    return true;
}

// Closes the listeners and then the connections, but keeps the port numbers: held_ is given them
// here and released at the end of the next successful listen. Whether there was a plain listener
// must be read before the reset.
void LoopbackServer::stop() {
    const bool plain = plainServer_ != nullptr;
    server_.reset();
    plainServer_.reset();
    held_.hold(port_);
    if (plain) {
        held_.hold(plainPort_);
    }
    ipv6Server_.reset();
    dropConnections();
}

// Reuses the stored port, so clients can reconnect to the address they already have.
bool LoopbackServer::restart() {
    return listen(port_);
}

// Accounts are keyed by lowercased name, with the given spelling kept inside. An existing account
// under the same key is replaced and gets a new number; registerAccount checks for one first.
LoopbackServer::Account& LoopbackServer::addAccount(const std::string& name, const std::string& password) {
    Account& account = accounts_[unicode::lowercased(name)];
    account = Account{.name = name, .password = password, .number = nextNumber_++, .memberSince = stamp()};
    return account;
}

LoopbackServer::Account* LoopbackServer::account(const std::string& name) {
    auto it = accounts_.find(unicode::lowercased(name));
    return it == accounts_.end() ? nullptr : &it->second;
}

// Holds for one attempt: the next SignOn or Register to arrive uses the refusal up.
void LoopbackServer::refuseNextSignOn(ErrorCode code, std::string reason) {
    refusal_ = {std::move(code), std::move(reason)};
}

void LoopbackServer::send(const std::string& member, const ServerMessage& message,
                          std::optional<int64_t> re) {
    // peerOf gives the earliest open session, so a member signed on twice gets this once; tell
    // reaches both. If nobody is signed on by that name, the message is dropped.
    if (Peer* peer = peerOf(member)) {
        write(*peer, message, re);
    }
}

void LoopbackServer::sendToNewest(const ServerMessage& message, std::optional<int64_t> re) {
    // The newest peer may have closed already, in which case write drops the message.
    if (!peers_.empty()) {
        write(*peers_.back(), message, re);
    }
}

// Goes past LineCodec, so the bytes can be anything, such as half a line or one that doesn't
// decode.
void LoopbackServer::sendRawToNewest(const QByteArray& bytes) {
    if (!peers_.empty() && peers_.back()->socket) {
        peers_.back()->socket->write(bytes);
    }
}

// Since the signals are cut first, close doesn't run: members keep their places in rooms and no
// watcher is told. That is the state a reconnecting member finds, and enterRoom then replaces the
// old place.
void LoopbackServer::dropConnections() {
    for (auto& peer : peers_) {
        if (QTcpSocket* socket = peer->socket) {
            // The peers go away with their sockets, so nothing of theirs may run any more.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    peers_.clear();
}

void LoopbackServer::announceRestart() {
    for (auto& peer : peers_) {
        write(*peer,
              server::Error{.message = "The server is restarting.", .code = ErrorCode::serverShuttingDown});
        // Unlike abort, this lets the error written above go out before the socket closes. close
        // then runs as usual; it doesn't erase from peers_, so the loop stays valid.
        if (QTcpSocket* socket = peer->socket) {
            socket->disconnectFromHost();
        }
    }
}

int LoopbackServer::openConnections() const {
    return static_cast<int>(std::count_if(peers_.begin(), peers_.end(), [](const auto& peer) {
        return peer->socket && peer->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

// An account with answers set, a resident, counts as signed on without any connection. Anyone else
// needs an open peer carrying their name.
bool LoopbackServer::isSignedOn(const std::string& member) const {
    if (const auto resident = accounts_.find(unicode::lowercased(member));
        resident != accounts_.end() && resident->second.answers) {
        return true;
    }
    return std::any_of(peers_.begin(), peers_.end(), [&](const auto& peer) {
        return peer->socket && peer->member && unicode::caseInsensitiveEqual(*peer->member, member);
    });
}

void LoopbackServer::accept(QTcpSocket* socket) {
    // Qt makes a pending socket a child of its listener. Without the new parent, stop would
    // destroy the sockets along with the listeners before dropConnections got to them.
    socket->setParent(this);
    auto peer = std::make_unique<Peer>();
    peer->number = ++accepted_;
    peer->socket = socket;
    // The lambdas keep this pointer. It survives growth of peers_ because the Peer is on the heap,
    // and dropConnections disconnects the signals before it destroys any.
    Peer* raw = peer.get();
    peers_.push_back(std::move(peer));
    connect(socket, &QIODevice::readyRead, this, [this, raw] { read(*raw); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, raw] { close(*raw); });
    // Bytes that came in before readyRead was connected raise no new signal, so they are read now.
    if (socket->bytesAvailable() > 0) {
        read(*raw);
    }
}

void LoopbackServer::read(Peer& peer) {
    if (!peer.socket) {
        return;
    }
    const QByteArray bytes = peer.socket->readAll();
    // Checked only on a server without TLS options, and only when no partial line is waiting.
    if (!options_.tls && peer.buffer.buffer().empty() && !bytes.isEmpty() &&
        bytes.front() == tlsHandshakeRecord) {
        // Not the protocol: hang up.
        QTcpSocket* socket = peer.socket;
        // abort emits disconnected at once, so close has already run and peer.socket is null when
        // it returns.
        socket->abort();
        return;
    }
    std::vector<std::string> lines;
    try {
        lines =
            peer.buffer.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const LineBuffer::Overflow&) {
        QTcpSocket* socket = peer.socket;
        socket->abort();
        return;
    }
    for (const std::string& line : lines) {
        try {
            Frame<ClientMessage> frame = LineCodec::decodeClientFrame(line);
            // Recorded and announced before it is applied, so a listener on the signal sees the
            // message while its reply is still to come. While stalled_ is set, that is all that
            // happens: no handler runs and no Ok is sent.
            received_.push_back(Received{peer.number, frame.tag, frame.message});
            emit messageReceived();
            if (!stalled_) {
                apply(peer, frame.tag, frame.message);
            }
        } catch (const FrameError&) {
            // A line that doesn't decode is kept aside, and the lines after it are still handled.
            badLines_.push_back(line);
        }
        // Handling a line may have closed the connection, as signing off can, and then the
        // remaining lines are dropped.
        if (!peer.socket) {
            return;
        }
    }
}

// Tries one row: if the message holds a T, its handler runs. The handler returns true when the
// reply is taken care of and false to leave a plain Ok to apply.
template <class T>
void LoopbackServer::route(Handler<T> handler, Peer& peer, const Tag& tag, const ClientMessage& message,
                           bool& handled, bool& answered) {
    if (handled) {
        return;
    }
    if (const T* payload = std::get_if<T>(&message)) {
        answered = (this->*handler)(peer, tag, *payload);
        handled = true;
    }
}

// Order decides here: session rows first, then scripted answers, then chat rows. Because a SignOn
// sets handled, it never falls through to the later steps, even though me(peer) is no longer null
// by then.
void LoopbackServer::apply(Peer& peer, const Tag& tag, const ClientMessage& message) {
    // clang-format off
    static constexpr std::tuple sessionRoutes{
        &LoopbackServer::signOn,
        &LoopbackServer::registerAccount,
        &LoopbackServer::ping,
        &LoopbackServer::signOff,
    };
    // These need a signed-on member.
    static constexpr std::tuple chatRoutes{
        &LoopbackServer::addBuddy,
        &LoopbackServer::removeBuddy,
        &LoopbackServer::setStatus,
        &LoopbackServer::im,
        &LoopbackServer::ackOffline,
        &LoopbackServer::typing,
        &LoopbackServer::buzz,
        &LoopbackServer::markRead,
        &LoopbackServer::imHistory,
        &LoopbackServer::listRooms,
        &LoopbackServer::stats,
        &LoopbackServer::join,
        &LoopbackServer::leave,
        &LoopbackServer::say,
        &LoopbackServer::move,
        &LoopbackServer::walk,
        &LoopbackServer::setProps,
        &LoopbackServer::offerProp,
        &LoopbackServer::acceptProp,
        &LoopbackServer::createRoom,
        &LoopbackServer::updateRoom,
        &LoopbackServer::renameRoom,
        &LoopbackServer::setDoors,
        &LoopbackServer::roomAccess,
        &LoopbackServer::getRoomPeople,
        &LoopbackServer::deleteRoom,
        &LoopbackServer::getWardrobe,
        &LoopbackServer::uploadPart,
        &LoopbackServer::saveProp,
        &LoopbackServer::removeProp,
        &LoopbackServer::block,
        &LoopbackServer::unblock,
        &LoopbackServer::createGroupChat,
        &LoopbackServer::inviteToGroupChat,
        &LoopbackServer::answerGroupChatInvite,
        &LoopbackServer::sendToGroupChat,
        &LoopbackServer::leaveGroupChat,
        &LoopbackServer::groupChatTyping,
        &LoopbackServer::groupChatHistory,
        &LoopbackServer::groupChats,
        &LoopbackServer::renameGroupChat,
        &LoopbackServer::muteGroupChat,
        &LoopbackServer::publishKeys,
        &LoopbackServer::getKeys,
        &LoopbackServer::encryptedIM,
        &LoopbackServer::ackEncrypted,
        &LoopbackServer::putHistory,
        &LoopbackServer::listHistory,
        &LoopbackServer::getHistory,
        &LoopbackServer::setHistoryBackup,
        &LoopbackServer::getHistoryBackup,
        &LoopbackServer::setAppearance,
        &LoopbackServer::getLocker,
        &LoopbackServer::putLocker,
        &LoopbackServer::getLockerPart,
        &LoopbackServer::removeFromLocker,
        &LoopbackServer::shareToGallery,
        &LoopbackServer::unshareFromGallery,
        &LoopbackServer::getGalleryShares,
        &LoopbackServer::galleryItem,
        &LoopbackServer::getFromGallery,
        &LoopbackServer::getProfile,
        &LoopbackServer::setProfile,
        &LoopbackServer::report,
        &LoopbackServer::changePassword,
        &LoopbackServer::deleteAccount,
        &LoopbackServer::getTwoFactor,
        &LoopbackServer::startTwoFactor,
        &LoopbackServer::confirmTwoFactor,
        &LoopbackServer::turnOffTwoFactor,
        &LoopbackServer::forgetDevice,
        &LoopbackServer::makeRecoveryCode,
        &LoopbackServer::getClassicPassword,
        &LoopbackServer::makeClassicPassword,
        &LoopbackServer::revokeClassicPassword,
        &LoopbackServer::setInvisible,
        &LoopbackServer::setVisibleTo,
        &LoopbackServer::getInvites,
        &LoopbackServer::createInvite,
        &LoopbackServer::cancelInvite,
        &LoopbackServer::hostInbox,
        &LoopbackServer::hostReply,
        &LoopbackServer::adminQuery,
        &LoopbackServer::adminAction,
        &LoopbackServer::challenge,
        &LoopbackServer::answerChallenge,
        &LoopbackServer::cancelChallenge,
        &LoopbackServer::appRecords,
        &LoopbackServer::getTicket,
        &LoopbackServer::rename,
        &LoopbackServer::searchMembers,
        &LoopbackServer::randomPartner,
    };
    // clang-format on
    // The row whose handler takes the message's case handles it. Each row asks only for its own case,
    // so this compiles one check per row rather than one per row and case.
    bool handled = false;
    bool answered = false;
    // The fold calls route for each row from left to right; once one has taken the message, the
    // rest return at once.
    auto follow = [&](const auto& routes) {
        std::apply(
            [&](const auto&... handler) { (route(handler, peer, tag, message, handled, answered), ...); },
            routes);
    };
    follow(sessionRoutes);
    if (!handled && me(peer) != nullptr) {
        // A script takes the place of the chat handler, and works even with options_.chat off. One
        // without a reply leaves the request unanswered, as the return also skips the Ok below.
        if (std::optional<ScriptedAnswer> script = takeScripted(answers_, message)) {
            if (script->reply && tag) {
                write(peer, *script->reply, tag);
            }
            return;
        }
    }
    if (!handled && options_.chat && me(peer) != nullptr) {
        follow(chatRoutes);
    }
    // A tagged leave, for example, returns false and gets its Ok here. So does a tagged message
    // that no row took, such as a chat request before sign-on. The socket is checked because a
    // handler may have closed it.
    if (!answered && tag && peer.socket) {
        write(peer, server::Ok{}, tag);
    }
}

bool LoopbackServer::registerAccount(Peer& peer, const Tag& tag, const client::Register& registration) {
    if (refusal_ || account(registration.name) != nullptr) {
        // A refusal set in advance wins over a taken name. The pair is copied out, so the reset on
        // the next line doesn't touch it.
        auto [code, reason] =
            refusal_.value_or(std::pair{ErrorCode::nameTaken, std::string("That name is taken.")});
        refusal_.reset();
        write(peer, server::SignOnFailed{.reason = reason, .code = code}, tag);
        return true;
    }
    Account& made = addAccount(registration.name, registration.password);
    made.avatar = registration.avatar;
    // A new account is signed on straight away. welcome has no tag to answer with, so its messages
    // go out untagged.
    welcome(peer, made);
    return true;
}

bool LoopbackServer::ping(Peer& peer, const Tag& tag, const client::Ping&) {
    write(peer, server::Pong{}, tag);
    return true;
}

bool LoopbackServer::signOff(Peer& peer, const Tag&, const client::SignOff&) {
    if (QTcpSocket* socket = peer.socket) {
        socket->disconnectFromHost();
    }
    return true;
}

// Checks run in a fixed order: planned refusal, name and password, codes, then restriction. A code
// is asked for only once the password is right, and nothing about the peer changes until welcome.
bool LoopbackServer::signOn(Peer& peer, const Tag& tag, const client::SignOn& signOn) {
    auto refuse = [&](ErrorCode errorCode, std::string reason) {
        write(peer, server::SignOnFailed{.reason = std::move(reason), .code = std::move(errorCode)}, tag);
        return true;
    };
    if (refusal_) {
        auto [errorCode, reason] = *refusal_;
        refusal_.reset();
        return refuse(errorCode, reason);
    }
    Account* found = account(signOn.name);
    // A member may sign on with the member number instead of the name.
    if (found == nullptr) {
        // Names are tried first, so for "7" an account called 7 wins over member number 7. The
        // text must match the number exactly: "07" finds nobody.
        const auto numbered = std::find_if(accounts_.begin(), accounts_.end(), [&](const auto& entry) {
            return std::to_string(entry.second.number) == signOn.name;
        });
        found = numbered != accounts_.end() ? &numbered->second : nullptr;
    }
    // An unknown name and a wrong password give the same answer.
    if (found == nullptr || found->password != signOn.password) {
        return refuse(ErrorCode::badCredentials, "Wrong screen name or password.");
    }
    if (found->codeKey && !signOn.code) {
        return refuse(ErrorCode::codeNeeded, "Enter the six-digit code from your authenticator app.");
    }
    if (found->codeKey && refusedCredentials(*found, signOn.password, signOn.code)) {
        return refuse(ErrorCode::badCode, "That code didn't work. Try again.");
    }
    // code is a fixed value compared directly, apart from codeKey above, which goes through
    // refusedCredentials. An account with both set has to pass both.
    if (found->code && !signOn.code) {
        return refuse(ErrorCode::codeNeeded, "Enter the six-digit code from your authenticator app.");
    }
    if (found->code && signOn.code != found->code) {
        return refuse(ErrorCode::badCode, "That code didn't work. Try again.");
    }
    if (const auto refused = restriction(*found)) {
        write(peer, *refused, tag);
        return true;
    }
    welcome(peer, *found);
    return true;
}

// Turns a connected peer into a session. The name is set first, so tell and me find this peer
// during everything that follows.
void LoopbackServer::welcome(Peer& peer, Account& account) {
    peer.member = account.name;
    // A new session starts present, whatever the last one left.
    account.status = Status::online;
    account.awayMessage.reset();
    std::optional<std::vector<std::string>> capabilities = options_.capabilities;
    // operators is searched by lowercased name, so its entries must be lowercase. An operator gets
    // a list even where the options set none: unset becomes just "admin", while a configured list
    // has it added at the end.
    if (admin_.operators.contains(unicode::lowercased(account.name))) {
        capabilities = capabilities.value_or(std::vector<std::string>{});
        capabilities->push_back("admin");
    }
    write(peer, server::Welcome{.name = account.name,
                                .number = account.number,
                                .avatar = account.avatar,
                                .motd = options_.motd,
                                .server = options_.software,
                                .protocolVersion = options_.protocolVersion,
                                .capabilities = capabilities,
                                .apps = apps_.apps});
    // The exchange empties firstSignOn, so these interests are sent once and not at later
    // sign-ons.
    if (std::optional<std::vector<std::string>> interests =
            std::exchange(account.firstSignOn, std::nullopt)) {
        write(peer, server::FirstSignOn{.interests = std::move(*interests)});
    }
    sendBuddies(account);
    // The block list lives on the server: a new session hears it, empty too, so a block lifted elsewhere
    // while this one was away isn't kept.
    write(peer, server::Blocked{.list = account.blocked});
    if (options_.chat) {
        sendAppearance(peer, account);
        sendLocker(peer, account);
        deliverOffline(peer, account);
        sendGroupChats(peer, account);
    }
    tellNotices(account);
    tellWatchers(account);
}

// Runs when a socket reports disconnected. The Peer stays in peers_ with no socket and no name,
// which is why earlier pointers to it still hold.
void LoopbackServer::close(Peer& peer) {
    // The name is taken off first, so isSignedOn below doesn't count this session. With a second
    // session open the member stays in their rooms, and watchers hear nothing.
    const std::optional<std::string> member = std::exchange(peer.member, std::nullopt);
    if (QTcpSocket* socket = peer.socket) {
        peer.socket = nullptr;
        socket->deleteLater();
    }
    if (member && !isSignedOn(*member)) {
        leaveRooms(*member);
        if (const Account* left = account(*member)) {
            tellWatchers(*left);
            admin_.members[left->number].lastSeen = stamp();
        }
    }
}

// Every encoded message goes out here; re carries the tag of the request being answered, or
// nothing. A closed peer is ignored, so callers needn't check.
void LoopbackServer::write(Peer& peer, const ServerMessage& message, std::optional<int64_t> re) {
    if (QTcpSocket* socket = peer.socket) {
        const std::string bytes = LineCodec::encode(message, re);
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

void LoopbackServer::tell(const std::string& member, const ServerMessage& message) {
    for (auto& peer : peers_) {
        if (peer->socket && peer->member && unicode::caseInsensitiveEqual(*peer->member, member)) {
            write(*peer, message);
        }
    }
}

// Null before sign-on, after the socket closes, or when the account is gone. It looks the account
// up by name on each call, so peer.member has to keep matching a key in accounts_.
LoopbackServer::Account* LoopbackServer::me(Peer& peer) {
    return peer.socket && peer.member ? account(*peer.member) : nullptr;
}

// Milliseconds that strictly increase, so no two stamps are equal. If the last was 1000 and the
// clock still says 1000, or has gone back to 900, the result is 1001.
int64_t LoopbackServer::stamp() {
    lastStamp_ = std::max<int64_t>(QDateTime::currentMSecsSinceEpoch(), lastStamp_ + 1);
    return lastStamp_;
}

// One counter serves all kinds, so the number alone tells two IDs apart: at 5, "said" gives said-5
// and the next ID of any kind ends in 6.
std::string LoopbackServer::makeID(std::string_view kind) {
    return std::string(kind) + "-" + std::to_string(nextID_++);
}

LoopbackServer::Peer* LoopbackServer::peerOf(const std::string& member) {
    for (auto& peer : peers_) {
        if (peer->socket && peer->member && unicode::caseInsensitiveEqual(*peer->member, member)) {
            return peer.get();
        }
    }
    return nullptr;
}

} // namespace velmorin::testing
