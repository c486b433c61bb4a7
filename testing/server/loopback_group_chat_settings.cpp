// The loopback server's group-chat settings: a chat's name, which every member sees change with a
// line, and the mute flag, which is each member's own.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <algorithm>

namespace velmorin::testing {
namespace {

// Both handlers here look up the asker's account and the chat's record, and refuse with
// notInGroupChat unless the asker is among the members, so someone invited who has not accepted
// yet is refused too. A rename changes the shared record, posts a line through post() and sends
// out the new state. A mute changes only the record's mutedBy set and answers the asker alone.
bool isChatMember(const GroupChat& chat, const std::string& name) {
    return std::any_of(chat.members.begin(), chat.members.end(), [&](const GroupChatMember& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), name);
    });
}

} // namespace

bool LoopbackServer::renameGroupChat(Peer& peer, const Tag& tag, const client::RenameGroupChat& message) {
    const Account* mine = me(peer);
    GroupChatRecord* record = groupChat(message.chat);
    if (record == nullptr || !isChatMember(record->chat, mine->name)) {
        write(peer,
              server::Error{.message = "You're not in that group chat.", .code = ErrorCode::notInGroupChat},
              tag);
        return true;
    }
    // Counted in graphemes rather than bytes, so an "é" written as two code points takes one place
    // of the limit.
    if (static_cast<int64_t>(unicode::graphemeCount(message.name)) > GroupChat::maximumNameLength) {
        write(peer, server::Error{.message = "That name is too long."}, tag);
        return true;
    }
    record->chat.name = message.name;
    post(*record, GroupChatMessage{.kind = std::string(GroupChatMessage::renamed),
                                   .from = mine->name,
                                   .fromNumber = mine->number,
                                   .text = message.name});
    // The asker gets the state under the tag, so tellMembers leaves that name out of the untagged
    // round.
    write(peer, server::GroupChatState{.chat = record->chat}, tag);
    tellMembers(*record, server::GroupChatState{.chat = record->chat}, mine->name);
    return true;
}

bool LoopbackServer::muteGroupChat(Peer& peer, const Tag& tag, const client::MuteGroupChat& message) {
    const Account* mine = me(peer);
    GroupChatRecord* record = groupChat(message.chat);
    if (record == nullptr || !isChatMember(record->chat, mine->name)) {
        write(peer,
              server::Error{.message = "You're not in that group chat.", .code = ErrorCode::notInGroupChat},
              tag);
        return true;
    }
    const std::string key = unicode::lowercased(mine->name);
    if (message.muted) {
        record->mutedBy.insert(key);
    } else {
        record->mutedBy.erase(key);
    }
    // The flag goes on a copy because record->chat is what other members are sent, and it must not
    // carry one member's choice.
    GroupChat seen = record->chat;
    seen.muted = message.muted;
    write(peer, server::GroupChatState{.chat = seen}, tag);
    return true;
}

} // namespace velmorin::testing
