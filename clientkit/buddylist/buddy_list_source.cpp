/*
 * Passes the session's groups and buddies through by reference and joins the change signals of
 * both sources into two of its own. It owns neither source, so both must outlive it.
 */
#include "clientkit/buddylist/buddy_list_source.hpp"

#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/buddy_list.hpp"

namespace velmorin {

BuddyListSource::BuddyListSource(BuddyList& buddyList, Networks& networks, QObject* parent)
    : QObject(parent), buddyList_(buddyList), networks_(networks) {
    connect(&buddyList_, &BuddyList::groupsChanged, this, &BuddyListSource::changed);
    connect(&buddyList_, &BuddyList::buddiesChanged, this, &BuddyListSource::changed);
    // Forwarded apart from the others, so a listener can update one buddy instead of the whole
    // list.
    connect(&buddyList_, &BuddyList::buddyChanged, this, &BuddyListSource::buddyChanged);
    connect(&networks_, &Networks::activeChanged, this, &BuddyListSource::changed);
}

const std::vector<BuddyGroup>& BuddyListSource::groups() const {
    return buddyList_.groups();
}

const Buddies& BuddyListSource::buddies() const {
    return buddyList_.buddies();
}

std::vector<NetworkConnection*> BuddyListSource::onlineNetworks() const {
    std::vector<NetworkConnection*> online;
    // Filtered afresh on each call, keeping the order of the active list; the pointers are
    // borrowed.
    for (NetworkConnection* connection : networks_.active()) {
        if (connection->isOnline()) {
            online.push_back(connection);
        }
    }
    return online;
}

} // namespace velmorin
