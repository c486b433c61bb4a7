/*
 * Gives windows a narrow view of the chat session by passing its getters and change signals
 * straight through. It keeps no copy of any value, so each read returns what the session holds at
 * that moment, and a signal says only that something should be read again. The one decision made
 * here is the text explaining why a message can't be sent in a given connection state.
 */
#include "clientkit/session/connection_status.hpp"

#include "clientkit/session/chat_client.hpp"

namespace velmorin {

// Each session signal is connected to the signal of the same name here, with no slot between. Only
// a reference to the session is kept, so the session must outlive this object.
ConnectionStatus::ConnectionStatus(const ChatClient& session) : session_(session) {
    connect(&session, &ChatClient::stateChanged, this, &ConnectionStatus::stateChanged);
    connect(&session, &ChatClient::serverCapabilitiesChanged, this,
            &ConnectionStatus::serverCapabilitiesChanged);
    connect(&session, &ChatClient::statsChanged, this, &ConnectionStatus::statsChanged);
    connect(&session, &ChatClient::isEncryptedChanged, this, &ConnectionStatus::isEncryptedChanged);
    connect(&session, &ChatClient::reconnectReasonChanged, this, &ConnectionStatus::reconnectReasonChanged);
    connect(&session, &ChatClient::nextReconnectAtChanged, this, &ConnectionStatus::nextReconnectAtChanged);
    connect(&session, &ChatClient::serverVersionChanged, this, &ConnectionStatus::serverVersionChanged);
}

std::optional<std::string_view> ConnectionStatus::sendRefusal(State state) {
    switch (state) {
    case State::signedOn:
        return std::nullopt;
    case State::reconnecting:
        return reconnectingSendText;
    case State::connecting:
        return signingOnSendText;
    case State::signedOff:
        return signedOffSendText;
    }
    // The switch names every state and has no default, so a compiler can warn when a new one is
    // added. This line answers for a value outside the enumeration.
    return signedOffSendText;
}

ConnectionStatus::State ConnectionStatus::state() const {
    return session_.state();
}

std::optional<std::string> ConnectionStatus::serverHost() const {
    return session_.serverHost();
}

std::optional<std::string> ConnectionStatus::connectedServer() const {
    return session_.connectedServer();
}

bool ConnectionStatus::serverSupports(std::string_view capability) const {
    return session_.serverSupports(capability);
}

const std::optional<PublicStats>& ConnectionStatus::stats() const {
    return session_.stats();
}

bool ConnectionStatus::isEncrypted() const {
    return session_.isEncrypted();
}

const std::optional<std::string>& ConnectionStatus::reconnectReason() const {
    return session_.reconnectReason();
}

// The remaining time shrinks with the clock and no signal marks its passing, so a countdown has to
// ask repeatedly.
std::optional<std::chrono::milliseconds> ConnectionStatus::reconnectIn() const {
    return session_.reconnectIn();
}

const std::string& ConnectionStatus::serverVersion() const {
    return session_.serverVersion();
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_connection_status.cpp"
