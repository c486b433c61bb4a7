#include "clientkit/session/connection_status.hpp"

#include "clientkit/session/chat_client.hpp"

namespace velmorin {

ConnectionStatus::ConnectionStatus(const ChatClient& session) : session_(session) {
    connect(&session, &ChatClient::stateChanged, this, &ConnectionStatus::stateChanged);
    connect(&session, &ChatClient::serverCapabilitiesChanged, this, &ConnectionStatus::serverCapabilitiesChanged);
    connect(&session, &ChatClient::statsChanged, this, &ConnectionStatus::statsChanged);
}

ConnectionStatus::State ConnectionStatus::state() const { return session_.state(); }

std::optional<std::string> ConnectionStatus::serverHost() const { return session_.serverHost(); }

std::optional<std::string> ConnectionStatus::connectedServer() const { return session_.connectedServer(); }

bool ConnectionStatus::serverSupports(std::string_view capability) const { return session_.serverSupports(capability); }

const std::optional<PublicStats>& ConnectionStatus::stats() const { return session_.stats(); }

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_connection_status.cpp"
