// The loopback server's copy of each member's appearance: set by one connection, passed to the member's
// other connections, and sent after the welcome to every connection that signs on later.
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTcpSocket>

#include <algorithm>

namespace velmorin::testing {

bool LoopbackServer::setAppearance(Peer& peer, const Tag&, const client::SetAppearance& message) {
    const auto& words = options_.capabilities;
    if (!words || std::ranges::find(*words, "appearance") == words->end()) {
        return false;
    }
    Account* mine = me(peer);
    mine->appearance = message.appearance;
    for (auto& other : peers_) {
        if (other.get() != &peer && other->socket && other->member &&
            unicode::caseInsensitiveEqual(*other->member, mine->name)) {
            write(*other, server::AppearanceMessage{.appearance = message.appearance});
        }
    }
    return false;
}

void LoopbackServer::sendAppearance(Peer& peer, const Account& account) {
    const auto& words = options_.capabilities;
    if (account.appearance && words && std::ranges::find(*words, "appearance") != words->end()) {
        write(peer, server::AppearanceMessage{.appearance = *account.appearance});
    }
}

} // namespace velmorin::testing
