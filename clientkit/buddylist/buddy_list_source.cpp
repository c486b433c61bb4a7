#include "clientkit/buddylist/buddy_list_source.hpp"

#include "clientkit/outside/networks.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/buddy_list.hpp"

namespace velmorin {

BuddyListSource::BuddyListSource(ChatClient& client, Networks& networks, QObject* parent)
    : QObject(parent), client_(client), networks_(networks) {
    connect(&client_.buddyList(), &BuddyList::groupsChanged, this, &BuddyListSource::changed);
    connect(&client_.buddyList(), &BuddyList::buddiesChanged, this, &BuddyListSource::changed);
    connect(&client_.buddyList(), &BuddyList::buddyChanged, this, &BuddyListSource::buddyChanged);
    connect(&networks_, &Networks::activeChanged, this, &BuddyListSource::changed);
}

const std::vector<BuddyGroup>& BuddyListSource::groups() const {
    return client_.buddyList().groups();
}

const Buddies& BuddyListSource::buddies() const {
    return client_.buddyList().buddies();
}

std::vector<NetworkConnection*> BuddyListSource::onlineNetworks() const {
    std::vector<NetworkConnection*> online;
    for (NetworkConnection* connection : networks_.active()) {
        if (connection->isOnline()) {
            online.push_back(connection);
        }
    }
    return online;
}

} // namespace velmorin
