#pragma once
// The outside-network store as the buddy list sees it: the connections of the configured outside
// accounts, each with its groups and buddies. The application makes one store and hands it to the
// windows; the outside-network work fills it.
#include "oscar/session/aim_values.hpp"

#include <QObject>
#include <QUuid>

#include <map>
#include <string>
#include <vector>

namespace velmorin {

struct NetworkAccount {
    std::string host;

    // "DEDE" for the DEDE network's login host in any letter case, else the host as entered.
    std::string serviceName() const;
};

// One outside account's session. Its id is fixed for its lifetime.
class NetworkConnection : public QObject {
    Q_OBJECT

public:
    NetworkConnection(NetworkAccount account, std::string screenName, QObject* parent = nullptr);

    const QUuid& id() const { return id_; }
    bool isOnline() const { return isOnline_; }
    const std::vector<OSCARGroup>& groups() const { return groups_; }
    // By OSCAR::normalize of the screen name.
    const std::map<std::string, OSCARBuddy>& buddies() const { return buddies_; }
    const NetworkAccount& account() const { return account_; }
    const std::string& screenName() const { return screenName_; }

    void setOnline(bool online);
    void setGroups(std::vector<OSCARGroup> groups);
    void setBuddies(std::map<std::string, OSCARBuddy> buddies);

signals:
    void changed();

private:
    QUuid id_;
    bool isOnline_ = false;
    std::vector<OSCARGroup> groups_;
    std::map<std::string, OSCARBuddy> buddies_;
    NetworkAccount account_;
    std::string screenName_;
};

class Networks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // In account order; empty while outside networks are switched off.
    const std::vector<NetworkConnection*>& active() const { return active_; }
    void setActive(std::vector<NetworkConnection*> connections);
    // Renames the group on every signed-on connection that has a session; the others are skipped.
    void renameGroup(const std::string& name, const std::string& to);

signals:
    // The list changed, or something inside one of its connections did.
    void activeChanged();

private:
    std::vector<NetworkConnection*> active_;
};

} // namespace velmorin
