#include "clientkit/outside/networks.hpp"

#include "oscar/oscar.hpp"
#include "protocol/unicode/unicode.hpp"

#include <utility>

namespace velmorin {

std::string NetworkAccount::serviceName() const {
    return unicode::caseInsensitiveEqual(host, OSCAR::dedeHost()) ? std::string("DEDE") : host;
}

NetworkConnection::NetworkConnection(NetworkAccount account, std::string screenName, QObject* parent)
    : QObject(parent), id_(QUuid::createUuid()), account_(std::move(account)), screenName_(std::move(screenName)) {}

void NetworkConnection::setOnline(bool online) {
    if (isOnline_ != online) {
        isOnline_ = online;
        emit changed();
    }
}

void NetworkConnection::setGroups(std::vector<OSCARGroup> groups) {
    if (groups_ != groups) {
        groups_ = std::move(groups);
        emit changed();
    }
}

void NetworkConnection::setBuddies(std::map<std::string, OSCARBuddy> buddies) {
    if (buddies_ != buddies) {
        buddies_ = std::move(buddies);
        emit changed();
    }
}

void Networks::setActive(std::vector<NetworkConnection*> connections) {
    for (NetworkConnection* connection : active_) {
        disconnect(connection, nullptr, this, nullptr);
    }
    active_ = std::move(connections);
    for (NetworkConnection* connection : active_) {
        connect(connection, &NetworkConnection::changed, this, &Networks::activeChanged);
    }
    emit activeChanged();
}

void Networks::renameGroup(const std::string& name, const std::string& to) {
    // The sessions behind the connections arrive with the outside-network work; until then no
    // connection has one to ask.
    (void)name, (void)to;
}

} // namespace velmorin
