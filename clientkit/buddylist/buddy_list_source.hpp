#pragma once
// Where the buddy list's people come from: the session's groups and buddies and the outside networks'
// signed-on connections. The one place that reads them, so the windows see one source of changes.
#include "clientkit/session/session_state.hpp"
#include "protocol/records/members/buddy_group.hpp"

#include <QObject>

#include <vector>

namespace velmorin {

class BuddyList;
class NetworkConnection;
class Networks;

class BuddyListSource : public QObject {
    Q_OBJECT

public:
    BuddyListSource(BuddyList& buddyList, Networks& networks, QObject* parent = nullptr);

    const std::vector<BuddyGroup>& groups() const;
    // By lower-cased member name.
    const Buddies& buddies() const;
    // The active connections that are signed on, in account order.
    std::vector<NetworkConnection*> onlineNetworks() const;
    Networks& networks() const { return networks_; }

signals:
    // The groups, the whole of the buddies or the outside connections changed.
    void changed();
    // Only the buddy under `key` came, changed or went.
    void buddyChanged(const std::string& key);

private:
    BuddyList& buddyList_;
    Networks& networks_;
};

} // namespace velmorin
