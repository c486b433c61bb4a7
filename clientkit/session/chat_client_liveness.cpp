// The heartbeat and statistics loops, losing a connection, reconnecting (also at once when the computer
// wakes, the network returns or the application comes to the front), tear-down and sign-off.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client_platform.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/capability.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QMetaEnum>
#include <QTimer>

#include <fmt/format.h>

namespace velmorin {
namespace {

std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<int64_t>(std::llround(seconds * 1000)));
}

std::string stateName(ChatClient::State state) {
    return QMetaEnum::fromType<ChatClient::State>().valueToKey(static_cast<int>(state));
}

} // namespace

void ChatClient::startLoops() {
    statsRefresh_ = timers_.make();
    statsTick();
    heartbeat_ = timers_.make();
    heartbeat_->start(milliseconds(heartbeatPeriod), [this] { heartbeatTick(); });
}

void ChatClient::heartbeatTick() {
    heartbeat_->start(milliseconds(heartbeatPeriod), [this] { heartbeatTick(); });
    checkConnection();
}

void ChatClient::statsTick() {
    send(client::GetStats{});
    statsRefresh_->start(milliseconds(statsPeriod), [this] { statsTick(); });
}

void ChatClient::checkConnection() {
    if (state_ != State::signedOn || serverProtocolVersion_ < 2 || connection_ == nullptr) {
        return;
    }
    auto answered = std::make_shared<bool>(false);
    // Any reply with the ping's tag counts, an error included.
    request(
        client::Ping{},
        [answered](const ServerMessage&) {
            *answered = true;
            return Reply::taken;
        },
        // The answer window below judges a ping that never comes back.
        nothingWaits());
    const uint64_t probed = connectionSerial_;
    const uint64_t window = nextAnswerWindow_++;
    auto timer = timers_.make();
    timer->start(milliseconds(heartbeatAnswerWindow), [this, answered, probed, window] {
        answerWindows_.erase(window);
        // An earlier verdict may still wait on input that turned out to hold no chunk (a TLS record
        // of its own): it is due now as well.
        judgeDeferredHeartbeats();
        judgeHeartbeat(window, answered, probed);
    });
    answerWindows_.put(window, std::move(timer));
}

void ChatClient::judgeHeartbeat(uint64_t window, const std::shared_ptr<bool>& answered, uint64_t probed) {
    if (*answered || probed != connectionSerial_ || connection_ == nullptr || state_ != State::signedOn) {
        return;
    }
    if (inputWaiting()) {
        // The answer may have arrived behind a backlog the session has not read yet: the verdict
        // waits until what has arrived is read.
        deferredHeartbeats_.put(window, {answered, probed});
        return;
    }
    Log::connection().error("no answer to heartbeat in 10s; treating the connection as dead");
    scheduleReconnect();
}

void ChatClient::judgeDeferredHeartbeats() {
    if (deferredHeartbeats_.empty() || inputWaiting()) {
        return;
    }
    const auto due = std::move(deferredHeartbeats_);
    deferredHeartbeats_.clear();
    const uint64_t serial = connectionSerial_;
    for (const auto& [window, verdict] : due) {
        if (serial != connectionSerial_) {
            return;
        }
        judgeHeartbeat(window, verdict.first, verdict.second);
    }
}

bool ChatClient::inputWaiting() const {
    return chunksWaiting_ > 0 || !backlog_.empty() ||
           (connection_ != nullptr && connection_->hasUnreadInput());
}

void ChatClient::armSignOnDeadline(uint64_t serial) {
    if (serial != connectionSerial_ || connection_ == nullptr) {
        return;
    }
    signOnDeadline_ = timers_.make();
    signOnDeadline_->start(milliseconds(signOnTimeout), [this, serial] {
        if (serial != connectionSerial_ || connection_ == nullptr ||
            (state_ != State::connecting && state_ != State::reconnecting)) {
            return;
        }
        const std::string waited = fmt::format("no welcome from the server in {:.0f}s", signOnTimeout);
        Log::connection().error(waited + "; giving up on this connection");
        connectionLost(ConnectionError{ConnectionError::Kind::timedOut, waited});
    });
}

void ChatClient::connectionSignedOn() {
    if (signOnDeadline_) {
        signOnDeadline_->stop();
    }
    // Attempts count from the start again only once this connection has proved steady.
    const uint64_t serial = connectionSerial_;
    steadyConnection_ = timers_.make();
    steadyConnection_->start(
        std::chrono::duration_cast<std::chrono::milliseconds>(environment_.steadyConnection), [this, serial] {
            if (serial == connectionSerial_ && state_ == State::signedOn) {
                reconnectAttempt_ = 0;
            }
        });
}

void ChatClient::connectionLost(const std::optional<ConnectionError>& error) {
    Log::connection().info("connection lost while " + stateName(state_) + ": " +
                           (error ? error->description : std::string("closed by the other end")));
    if (!userRejectedCertificate_ && outlivedByTrustQuestion()) {
        return;
    }
    if (userRejectedCertificate_) {
        signOff();
        setLastError(Sentence::words(std::string(refusedCertificateText)));
        return;
    }
    // A fault of the server's is what the member sees, not a plain loss.
    const bool serverFault = error && (error->kind == ConnectionError::Kind::lineTooLong ||
                                       error->kind == ConnectionError::Kind::timedOut);
    switch (state_) {
    case State::signedOn:
    case State::reconnecting:
        // The banner's reason goes with the next welcome; why the lines in flight were lost stays in view.
        if (error && error->kind == ConnectionError::Kind::lineTooLong) {
            setLastError(Sentence::words(describe(*error)));
        }
        scheduleReconnect(serverFault ? std::optional<std::string>(describe(*error)) : std::nullopt);
        return;
    case State::signedOff:
        return;
    case State::connecting:
        signOff();
        setLastError(Sentence::words(error ? describe(*error) : std::string(serverClosedText)));
        return;
    }
}

std::string ChatClient::describe(const ConnectionError& error) {
    switch (error.kind) {
    case ConnectionError::Kind::refused:
        return std::string(nothingListeningText);
    case ConnectionError::Kind::tls:
        return std::string(tlsFailureText);
    case ConnectionError::Kind::lineTooLong:
        return std::string(lineTooLongText);
    case ConnectionError::Kind::timedOut:
        return std::string(signOnTimedOutText);
    case ConnectionError::Kind::other:
        return error.description;
    }
    return error.description;
}

void ChatClient::scheduleReconnect(const std::optional<std::string>& fault) {
    double delay = 0;
    if (serverIsRestarting_) {
        assign(values_.reconnectReason, std::optional<std::string>(restartingReason),
               &ChatClient::reconnectReasonChanged);
        serverIsRestarting_ = false;
        delay = ReconnectPolicy::delayAfterServerRestart;
    } else {
        delay = environment_.reconnectPolicy.delay(reconnectAttempt_, environment_.random());
        if (fault) {
            assign(values_.reconnectReason, fault, &ChatClient::reconnectReasonChanged);
        } else if (state_ == State::signedOn) {
            assign(values_.reconnectReason, std::optional<std::string>(lostConnectionReason),
                   &ChatClient::reconnectReasonChanged);
        }
    }
    Log::connection().info(fmt::format("reconnecting in {:.1f}s (attempt {})", delay, reconnectAttempt_ + 1) +
                           (values_.reconnectReason ? ": " + *values_.reconnectReason : std::string()));
    setState(State::reconnecting);
    tearDownConnection();
    ++reconnectAttempt_;
    assign(values_.nextReconnectAt, std::optional<Timers::Duration>(timers_.now() + milliseconds(delay)),
           &ChatClient::nextReconnectAtChanged);
    reconnectTask_ = timers_.make();
    reconnectTask_->start(milliseconds(delay), [this] {
        if (state_ != State::reconnecting) {
            return;
        }
        assign(values_.nextReconnectAt, std::optional<Timers::Duration>(),
               &ChatClient::nextReconnectAtChanged);
        connectToServer(Mode::signOn);
    });
}

std::optional<std::chrono::milliseconds> ChatClient::reconnectIn() const {
    if (!values_.nextReconnectAt) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(*values_.nextReconnectAt - timers_.now());
}

void ChatClient::retryNowIfReconnecting() {
    if (state_ != State::reconnecting) {
        return;
    }
    if (connection_ != nullptr && !values_.nextReconnectAt) {
        return;
    }
    Log::connection().info("retrying now instead of waiting");
    if (reconnectTask_) {
        reconnectTask_->stop();
    }
    assign(values_.nextReconnectAt, std::optional<Timers::Duration>(), &ChatClient::nextReconnectAtChanged);
    connectToServer(Mode::signOn);
}

void ChatClient::systemDidWake() {
    if (auto* system = dynamic_cast<SystemTimers*>(&timers_)) {
        system->wokeFromSleep();
    }
    Log::connection().info("woke from sleep");
    if (state_ == State::signedOn) {
        checkConnection();
    } else {
        retryNowIfReconnecting();
    }
}

void ChatClient::networkPathChanged(bool satisfied, std::string_view statusName) {
    Log::connection().info("network path: " + std::string(statusName));
    if (satisfied) {
        retryNowIfReconnecting();
    }
}

void ChatClient::setBackground(bool background) {
    if (background == values_.inBackground) {
        return;
    }
    setInBackground(background);
    reportBackground();
    if (background) {
        return;
    }
    // Back in front: the member is looking, so find out now whether the connection still lives.
    if (state_ == State::signedOn) {
        checkConnection();
    } else {
        retryNowIfReconnecting();
    }
}

void ChatClient::tearDownConnection() {
    heartbeat_.reset();
    account_->stopIdleWatch();
    statsRefresh_.reset();
    answerWindows_.clear();
    auto pending = std::move(pendingReplies_);
    pendingReplies_.clear();
    if (connection_ != nullptr) {
        ServerConnection* connection = std::exchange(connection_, nullptr);
        connection->cancel();
        connection->deleteLater();
    }
    lines_ = LineBuffer(LineCodec::maxIncomingLineBytes);
    // What the old connection sent and the session has not handled yet goes with it.
    backlog_.clear();
    sliceAsked_ = false;
    endLifetime(Lifetime::connection);

    // No reply can come any more: every waiting caller hears so once, after the tear-down is over,
    // so that none of them runs inside it.
    std::vector<LostHandler> lost;
    for (auto& [id, reply] : pending) {
        if (reply.onLost) {
            lost.push_back(std::move(reply.onLost));
        }
    }
    if (lost.empty()) {
        return;
    }
    QTimer::singleShot(0, this, [lost = std::move(lost)] {
        for (const auto& onLost : lost) {
            onLost();
        }
    });
}

void ChatClient::signOff() {
    if (state_ != State::signedOff) {
        Log::session().info("signing off");
    }
    const bool wasLive = state_ == State::signedOn || state_ == State::reconnecting;
    if (state_ == State::signedOn) {
        environment_.services.sounds->play(SoundEvent::signOff);
        withdrawAPNsToken(*this);
    }
    if (state_ == State::signedOn && serverProtocolVersion_ >= 2 && connection_ != nullptr) {
        // The goodbye still goes out: the connection closes itself once it has been written, and the
        // tear-down below leaves it alone.
        if (auto bytes = encodeLine(ClientMessage{client::SignOff{}}, std::nullopt)) {
            connection_->write(*bytes);
        }
        ServerConnection* closing = std::exchange(connection_, nullptr);
        ++connectionSerial_;
        closing->closeAfterWriting();
    }
    // Signing off is no answer to the question: nothing is opened again, and no refusal is shown.
    trustWait_.reset();
    if (trustPrompt_) {
        const TrustPrompt prompt = *trustPrompt_;
        prompt.answer(false);
        if (trustPrompt_) {
            setTrustPrompt(std::nullopt);
        }
    }
    reconnectTask_.reset();
    tearDownConnection();

    credentials_.reset();
    reconnectAttempt_ = 0;
    serverIsRestarting_ = false;
    // Secrets shown once (a classic password, a backup phrase, a recovery code) go with the rest of
    // what lived as long as this sign-on.
    endLifetime(Lifetime::signOn);
    setState(State::signedOff);

    environment_.services.appearance->connected({});
    environment_.services.locker->connected({}, false, std::nullopt, std::nullopt);

    if (wasLive) {
        environment_.services.networks->velmorinDidSignOff();
    }
}

} // namespace velmorin
