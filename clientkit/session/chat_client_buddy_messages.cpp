// The server's pushes of the member's devices and account settings, and a declined buddy request.
// Most replace one observed value; devices compare the new list with the old.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace velmorin {
namespace {

// Used for both the join and the window, so that the two name the same room.
constexpr std::string_view lobby = "The Lobby";

} // namespace

template <> void ChatClient::apply(const server::BuddyRequestAnswered& message) {
    Log::session().info(message.name + " " + (message.accepted ? "accepted" : "declined") +
                        " our buddy request");
    // An acceptance is only logged here; the buddy list is changed for a refusal alone.
    if (message.accepted) {
        return;
    }
    buddyList_->dropDeclined(utf8Of(message.name));
    setLastError(Sentence::outside(message.name) + " didn't accept your buddy request.");
}

template <> void ChatClient::apply(const server::Stats& message) {
    assign(values_.stats, std::optional(message.current), &ChatClient::statsChanged);
}

template <> void ChatClient::apply(const server::AppearanceMessage& message) {
    environment_.services.appearance->received(message.appearance);
}

template <> void ChatClient::apply(const server::LockerMessage& message) {
    environment_.services.locker->received(message.items, message.used, message.quota);
}

template <> void ChatClient::apply(const server::GalleryShares& message) {
    environment_.services.locker->setShares(message.items);
}

template <> void ChatClient::apply(const server::FirstSignOn& message) {
    // The order of the two tests matters: without a window opener the flag stays unset, so a later
    // message can still bring the newcomer to the lobby. Once exchange has set the flag, it
    // returns true and the join is not repeated.
    if (openRoomWindow_ && !std::exchange(values_.tookNewcomerToLobby, true)) {
        rooms_->join(std::string(lobby));
        // A local copy keeps the callable alive even if the call leads to openRoomWindow_ being
        // replaced.
        const WindowOpener open = openRoomWindow_;
        open(std::string(lobby), WindowOpening::bySession);
    }
    // Offered whether or not the lobby was opened.
    account_->offerFirstSignOnInterests(message.interests);
}

} // namespace velmorin
