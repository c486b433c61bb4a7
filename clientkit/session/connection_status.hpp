#pragma once
// What a window reads of the connection itself, without the whole session: its state, the server the
// member signed on to, whether it is encrypted, what that server offers and its public statistics, and
// while reconnecting, why and when the next attempt is. Read-only: the session owns
// it, and its signals are the session's own changes passed on.
#include "protocol/records/rooms/public_stats.hpp"

#include <QObject>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

class ChatClient;

class ConnectionStatus : public QObject {
    Q_OBJECT

public:
    enum class State { signedOff, connecting, signedOn, reconnecting };
    Q_ENUM(State)

    explicit ConnectionStatus(const ChatClient& session);

    State state() const;
    // The host the sign-on form named, and the same with its port ("host:port"); none before the
    // first sign-on and after a sign-off.
    std::optional<std::string> serverHost() const;
    std::optional<std::string> connectedServer() const;
    // Whether the signed-on server listed the capability; nothing is offered while signed off.
    bool serverSupports(std::string_view capability) const;
    const std::optional<PublicStats>& stats() const;
    bool isEncrypted() const;
    const std::optional<std::string>& reconnectReason() const;
    // How long until the next attempt, on the session's own timers.
    std::optional<std::chrono::milliseconds> reconnectIn() const;
    const std::string& serverVersion() const;

    // Why a message typed now can't go out, or none while signed on. Only while reconnecting does the
    // client get back by itself; after the member signed off, nothing will.
    static std::optional<std::string_view> sendRefusal(State state);
    static constexpr std::string_view reconnectingSendText =
        "Not connected. Reconnecting, try again in a moment.";
    static constexpr std::string_view signedOffSendText = "You're signed off. Sign on again to send.";
    static constexpr std::string_view signingOnSendText = "Not signed on yet. Send once you're signed on.";

signals:
    void stateChanged();
    void serverCapabilitiesChanged();
    void statsChanged();
    void isEncryptedChanged();
    void reconnectReasonChanged();
    void nextReconnectAtChanged();
    void serverVersionChanged();

private:
    const ChatClient& session_;
};

} // namespace velmorin
