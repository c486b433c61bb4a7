// The loopback server's buddy lists, presence and the members' status.
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTcpSocket>

#include <algorithm>

namespace velmorin::testing {
namespace {

// Edits buddy lists and statuses and pushes the outcome to the connections concerned. A change to
// a list resends the whole list to its owner, while a change of status goes as one presence to the
// members who list the account. Both build what they send with presenceOf, so a member who is
// signed off looks the same either way. Names compare without regard to case.
bool lists(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const auto& one) { return unicode::caseInsensitiveEqual(one, name); });
}

} // namespace

bool LoopbackServer::addBuddy(Peer& peer, const Tag&, const client::AddBuddy& message) {
    Account* mine = me(peer);
    const Account* buddy = account(message.name);
    if (buddy == nullptr) {
        // The request goes untagged, so its refusal does too.
        write(peer, server::Error{.message = "There's no member called " + message.name + ".",
                                  .code = ErrorCode::noSuchUser});
        return false;
    }
    // The account's own spelling is stored, not the one typed. Adding a buddy twice leaves the
    // list as it is but still sends it.
    if (!lists(mine->buddies, buddy->name)) {
        mine->buddies.push_back(buddy->name);
    }
    sendBuddies(*mine);
    return false;
}

bool LoopbackServer::removeBuddy(Peer& peer, const Tag&, const client::RemoveBuddy& message) {
    Account* mine = me(peer);
    std::erase_if(mine->buddies,
                  [&](const auto& one) { return unicode::caseInsensitiveEqual(one, message.name); });
    sendBuddies(*mine);
    return false;
}

bool LoopbackServer::setStatus(Peer& peer, const Tag&, const client::SetStatus& message) {
    Account* mine = me(peer);
    mine->status = message.status;
    // Any status but away drops the message, so an old one can't come back with a later away. Both
    // fields must be set before tellWatchers, which reads them from the account.
    mine->awayMessage = message.status == Status::away ? message.message : std::nullopt;
    tellWatchers(*mine);
    // The member's other devices, and this one, learn the status as the server keeps it.
    tell(mine->name, server::MyPresence{.presence = presenceOf(*mine)});
    return false;
}

// Being signed off overrides the stored status and hides the away message, but the account's own
// fields stay unchanged.
Presence LoopbackServer::presenceOf(const Account& account) const {
    const bool on = isSignedOn(account.name);
    return Presence{.name = account.name,
                    .number = account.number,
                    .status = on ? account.status : Status::offline,
                    .awayMessage = on ? account.awayMessage : std::nullopt,
                    .avatar = account.avatar};
}

void LoopbackServer::sendBuddies(const Account& account) {
    server::Buddies buddies;
    for (const std::string& buddy : account.buddies) {
        // A listed name that no longer finds an account is left out rather than shown as offline.
        if (const Account* other = this->account(buddy)) {
            buddies.list.push_back(presenceOf(*other));
        }
    }
    tell(account.name, buddies);
}

void LoopbackServer::tellWatchers(const Account& account) {
    const Presence presence = presenceOf(account);
    for (auto& peer : peers_) {
        // Connections that are closed or have not signed on have no buddy list to check.
        if (!peer->socket || !peer->member) {
            continue;
        }
        const Account* watcher = this->account(*peer->member);
        if (watcher != nullptr && lists(watcher->buddies, account.name)) {
            write(*peer, server::PresenceMessage{.buddy = presence});
        }
    }
}

} // namespace velmorin::testing
