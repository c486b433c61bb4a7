// Connecting, the first message, sending and requests.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/connection_constants.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QTimer>

namespace velmorin {
namespace {} // namespace

// Ends any earlier session first, then clears its error and code request, so the new attempt
// starts without leftovers. Registration connects at once; an ordinary sign-on first waits for the
// keyring to give the device token.
void ChatClient::signOn(const SignOnDetails& details) {
    signOff();
    if (values_.lastError) {
        setLastError(std::nullopt);
    }
    setCodeRequest(std::nullopt);
    const bool registering = details.mode == Mode::registration;
    // Numbers the attempt so that a slow keyring answer can be matched to it: if attempt 3 starts
    // while 2 still waits, the answer for 2 finds 3 here and is dropped.
    const uint64_t attempt = ++signOnAttempt_;
    credentials_ = Credentials{details, std::nullopt, details.name,
                               std::make_shared<std::string>(Keychain::account(details.name, details.host))};
    credentials_->code = typedCode(details.code);
    Log::session().info(std::string(registering ? "registering" : "signing on") + " as " + details.name +
                        " at " + details.host + ":" + std::to_string(details.port) + ", " +
                        (details.encrypted ? "TLS" : "unencrypted"));
    setState(State::connecting);
    // The registration message has no field for a device token, so there is no reason to wait for
    // the keyring.
    if (registering) {
        connectToServer(details.mode);
        return;
    }
    // The remembered-device token comes from the keyring's worker, which may still be busy with a save
    // waiting on a prompt; the connection starts once it answered, unless another sign-on or a sign-off
    // came first. A keyring that fails is no token.
    auto token = std::make_shared<std::optional<std::string>>();
    KeychainQueue::run(
        this,
        [token, account = Keychain::account(details.name, details.host)] {
            *token = Keychain::deviceToken(account);
        },
        [this, attempt, token, mode = details.mode](const KeychainQueue::Failure& failed) {
            if (failed) {
                Log::session().error("keyring unavailable: " + *failed);
            }
            if (attempt != signOnAttempt_ || !credentials_ || state_ != State::connecting) {
                return;
            }
            credentials_->deviceToken = *token;
            connectToServer(mode);
        });
}

// Replaces whatever connection exists. The serial taken here ties each callback to this
// connection, and everything kept per connection is reset before the new one starts.
void ChatClient::connectToServer(Mode mode) {
    if (!credentials_) {
        return;
    }
    tearDownConnection();
    userRejectedCertificate_ = false;
    trustWait_.reset();
    assign(values_.isEncrypted, credentials_->encrypted, &ChatClient::isEncryptedChanged);

    const uint64_t serial = ++connectionSerial_;
    ServerConnection::Options options{.encrypted = credentials_->encrypted,
                                      .extraRoots = environment_.extraTrustedRoots};
    if (options.encrypted) {
        const std::string serverKey = ServerTrust::key(credentials_->host, credentials_->port);
        // The trust callback may run after the client is destroyed; the QPointer is then null and
        // the certificate is refused.
        QPointer<ChatClient> self(this);
        options.decide = [self, serverKey, serial, mode](bool systemTrusted, const std::string& fingerprint,
                                                         std::function<void(bool)> complete) {
            if (!self) {
                complete(false);
                return;
            }
            // A question to the member waits as long as the member takes: the sign-on deadline starts
            // again once answered.
            auto answered = [self, serial, complete](bool trusted) {
                if (self) {
                    self->armSignOnDeadline(serial);
                }
                complete(trusted);
                // Checked again because complete runs outside code, during which the client may
                // have been destroyed.
                if (self) {
                    self->trustQuestionAnswered(serial, trusted);
                }
            };
            // A value is a decision made on the spot. No value means the member is being asked:
            // the sign-on deadline is stopped, and answered finishes the handshake later.
            if (auto decided = self->shouldTrust(serverKey, fingerprint, systemTrusted, answered)) {
                complete(*decided);
                return;
            }
            if (self->signOnDeadline_) {
                self->signOnDeadline_->stop();
            }
            // A wait is noted only for the current connection, so a question from a replaced one
            // cannot overwrite it.
            if (serial == self->connectionSerial_) {
                self->trustWait_ = TrustWait{.serial = serial, .mode = mode};
            }
        };
    }
    auto* connection = new ServerConnection(QString::fromStdString(credentials_->host), credentials_->port,
                                            std::move(options), this);
    connection_ = connection;
    // Starts from zero because chunks of the old connection still in the queue fail the serial
    // test and are never counted down.
    chunksWaiting_ = 0;
    deferredHeartbeats_.clear();
    // The first message is built from this copy, so a later change to credentials_ does not alter
    // what this connection signs on with.
    const Credentials copied = *credentials_;
    // Queued, so that a connection's events never run inside a call that is tearing it down, and a
    // late event of an old connection finds another serial and does nothing.
    QObject::connect(
        connection, &ServerConnection::ready, this,
        [this, serial, copied, mode] {
            if (serial == connectionSerial_ && connection_ != nullptr) {
                onConnectionReady(copied, mode);
            }
        },
        Qt::QueuedConnection);
    // Counted as they are handed on, so that a heartbeat verdict can wait for the chunks not read yet.
    QObject::connect(
        connection, &ServerConnection::received, this,
        [this, serial] {
            if (serial == connectionSerial_) {
                ++chunksWaiting_;
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        connection, &ServerConnection::received, this,
        [this, serial](const QByteArray& chunk) {
            if (serial != connectionSerial_ || connection_ == nullptr) {
                return;
            }
            // Lowered before the chunk is read, so the count covers only the chunks still to come.
            --chunksWaiting_;
            onReceived(chunk);
            // Reading a chunk may itself end or replace the connection; deferred heartbeats are
            // judged only if this one is still current.
            if (serial == connectionSerial_) {
                judgeDeferredHeartbeats();
            }
        },
        Qt::QueuedConnection);
    QObject::connect(
        connection, &ServerConnection::lost, this,
        [this, serial](const std::optional<ConnectionError>& error) {
            if (serial == connectionSerial_ && connection_ != nullptr) {
                onLost(error);
            }
        },
        Qt::QueuedConnection);
    // Started only after all signals are connected, so that no event is missed.
    connection->start();
    armSignOnDeadline(serial);
}

void ChatClient::onConnectionReady(const Credentials& credentials, Mode mode) {
    Log::connection().info("connected to " + credentials.host + ":" + std::to_string(credentials.port));
    send(firstMessage(credentials, mode));
}

ClientMessage ChatClient::firstMessage(const Credentials& credentials, Mode mode) const {
    const std::string clientText = VelmorinVersion::clientField();
    const std::string device = deviceID(defaults_);
    switch (mode) {
    case Mode::registration:
        // Registration always sends an avatar, falling back to a default, while a sign-on passes
        // the optional on as it is. The code and the device token belong to the sign-on alone.
        return client::Register{
            .name = credentials.name,
            .password = credentials.password,
            .avatar = credentials.avatar.value_or(std::string(registrationAvatar)),
            .version = velmorinProtocolVersion,
            .client = clientText,
            .capabilities = capabilities(),
            .invite = credentials.invite,
            .platform = std::string(platformWord),
            .agreed = credentials.agreed,
            .device = device,
        };
    case Mode::signOn:
        return client::SignOn{
            .name = credentials.name,
            .password = credentials.password,
            .avatar = credentials.avatar,
            .version = velmorinProtocolVersion,
            .client = clientText,
            .capabilities = capabilities(),
            .platform = std::string(platformWord),
            .device = device,
            .code = credentials.code,
            .deviceToken = credentials.deviceToken,
        };
    }
    // Both modes return above, so this is reached only for a value outside the two.
    return client::SignOff{};
}

void ChatClient::send(const ClientMessage& message) {
    send(message, std::nullopt);
}

// Without a connection the message is dropped without a word, and one that cannot be encoded is
// only logged. Callers that need to know the outcome use request or ask.
void ChatClient::send(const ClientMessage& message, std::optional<int64_t> id) {
    if (connection_ == nullptr) {
        return;
    }
    if (auto bytes = encodeLine(message, id)) {
        connection_->write(*bytes);
    }
}

std::optional<std::string> ChatClient::encodeLine(const ClientMessage& message, std::optional<int64_t> id) {
    try {
        return LineCodec::encode(message, id);
    } catch (const std::exception& error) {
        // A message that cannot be written (a number that is not finite, text that is not UTF-8) is not
        // sent. The reason names the fault, never the values.
        Log::connection().error("couldn't write " + std::string(ClientCases::nameOf(message)) + " (" +
                                error.what() + "); not sent");
        return std::nullopt;
    }
}

// Needs an open connection, which request and ask check beforehand. A message that cannot be
// encoded is never entered in pendingReplies_ and gets no deadline; its caller is told through
// failRequest.
void ChatClient::sendTagged(int64_t id, const ClientMessage& message, PendingReply reply) {
    auto bytes = encodeLine(message, id);
    if (!bytes) {
        // After the caller's own call has returned, like every other answer.
        auto failed = std::make_shared<PendingReply>(std::move(reply));
        QTimer::singleShot(0, this, [failed] { failRequest(*failed, unwritableRequestText); });
        return;
    }
    reply.request = ClientCases::nameOf(message);
    reply.deadline = timers_.make();
    // The timeout is in seconds and the timer takes milliseconds: 2.5 would become 2500.
    reply.deadline->start(std::chrono::milliseconds(static_cast<int64_t>(requestTimeout * 1000)),
                          [this, id] { requestTimedOut(id); });
    // Entered before the write, so the entry is in place before any answer can come.
    pendingReplies_[id] = std::move(reply);
    connection_->write(*bytes);
}

// The id is used up even when nothing is sent, so no two requests share one.
void ChatClient::request(const ClientMessage& message, ReplyHandler onReply, LostHandler onLost) {
    const int64_t id = nextRequestID_++;
    if (connection_ == nullptr) {
        // While holdsRequests_ is set, a request made without a connection is dropped and neither
        // of its handlers runs.
        if (holdsRequests_) {
            return;
        }
        // No reply can come: say so once, after the caller's own call has returned.
        if (onLost) {
            QTimer::singleShot(0, this, std::move(onLost));
        }
        return;
    }
    sendTagged(id, message, PendingReply{.onReply = std::move(onReply), .onLost = std::move(onLost)});
}

// Unlike request, this calls done before returning when there is no connection, so the caller must
// be ready for an answer during its own call.
void ChatClient::ask(const ClientMessage& message, AskHandler done) {
    if (connection_ == nullptr) {
        if (!holdsRequests_) {
            done(std::nullopt);
        }
        return;
    }
    // Whatever comes is the caller's to judge, the session's own stand-in refusals included.
    auto shared = std::make_shared<AskHandler>(std::move(done));
    sendTagged(nextRequestID_++, message,
               PendingReply{.onReply =
                                [shared](const ServerMessage& reply) {
                                    (*shared)(reply);
                                    return Reply::taken;
                                },
                            .onLost = [shared] { (*shared)(std::nullopt); }});
}

// Tries the reply handler first, with a failure made here in the shape of a server message, so the
// caller can show its text as it would a refusal. Only if the handler does not recognise it, or
// there is none, does onLost run; one failure therefore never reaches both as accepted.
void ChatClient::failRequest(PendingReply& pending, std::string_view text) {
    if (pending.onReply) {
        Reply use = Reply::unexpected;
        deliverOwnFailure(Sentence::words(text),
                          [&](const ServerMessage& failure) { use = pending.onReply(failure); });
        if (use != Reply::unexpected) {
            return;
        }
    }
    if (pending.onLost) {
        pending.onLost();
    }
}

bool ChatClient::answerRequest(PendingReply& pending, int64_t id, const ServerMessage& message) {
    // The answer is here, so the deadline must not fire any more, whatever the handler makes of
    // the message.
    pending.deadline.reset();
    // Without a handler the message counts as shared and goes to the dispatcher.
    const Reply use = pending.onReply ? pending.onReply(message) : Reply::shared;
    switch (use) {
    case Reply::taken:
        return true;
    case Reply::shared:
        return false;
    case Reply::unexpected:
        break;
    }
    Log::connection().error("request " + std::to_string(id) + " (" + std::string(pending.request) +
                            ") was answered with " + std::string(ServerCases::nameOf(message)) +
                            ", which it doesn't expect; the request failed");
    failRequest(pending, unreadableAnswerText);
    // The dispatcher applies what it would apply untagged, and passes over the rest.
    return false;
}

void ChatClient::requestTimedOut(int64_t id) {
    // The entry is taken out before the handlers run, so they may start new requests without
    // disturbing it, and an answer arriving later no longer finds a caller to tell twice. An empty
    // result means the request was already settled.
    auto pending = pendingReplies_.extract(id);
    if (!pending) {
        return;
    }
    Log::connection().error("request " + std::to_string(id) + " (" + std::string(pending.mapped().request) +
                            ") had no answer in " + std::to_string(static_cast<int64_t>(requestTimeout)) +
                            " s; the request failed");
    failRequest(pending.mapped(), unansweredRequestText);
}

} // namespace velmorin
