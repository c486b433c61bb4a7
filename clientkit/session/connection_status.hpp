#pragma once
// What a window reads of the connection itself, without the whole session: its state, the server the
// member signed on to, what that server offers and its public statistics. Read-only: the session owns
// it, and its signals are the session's own changes passed on.
#include "protocol/records/rooms/public_stats.hpp"

#include <QObject>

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

signals:
    void stateChanged();
    void serverCapabilitiesChanged();
    void statsChanged();

private:
    const ChatClient& session_;
};

} // namespace velmorin
