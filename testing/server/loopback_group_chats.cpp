// The loopback server's group chats: starting one, invitations and their answers, lines with a
// growing sequence number, typing, history and leaving.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTcpSocket>

#include <algorithm>

namespace velmorin::testing {
namespace {

// Keeps the server's group chats in groupChats_ and answers the requests that start, fill, read
// and leave them. A person moves from a chat's invited list to its members by accepting, and only
// members may send, read history or invite. New lines pass through post(), which numbers, stores
// and sends them to whoever is a member at that moment, so a handler's order of changing the list
// and posting decides who sees the line. Handlers return true when they have answered under the
// tag, and false when they leave the request without a tagged answer.
auto named(const std::string& name) {
    return
        [name](const GroupChatMember& one) { return unicode::caseInsensitiveEqual(utf8Of(one.name), name); };
}

bool isMember(const GroupChat& chat, const std::string& name) {
    return std::any_of(chat.members.begin(), chat.members.end(), named(name));
}

// The invited list is optional, and a chat without one has nobody invited. A true result therefore
// also proves that chat.invited may be dereferenced, which answerGroupChatInvite relies on.
bool isInvited(const GroupChat& chat, const std::string& name) {
    return chat.invited && std::any_of(chat.invited->begin(), chat.invited->end(), named(name));
}

} // namespace

// Returns a pointer into the map, so handlers change the stored record itself, or null for an
// unknown id.
LoopbackServer::GroupChatRecord* LoopbackServer::groupChat(const std::string& id) {
    auto it = groupChats_.find(id);
    return it == groupChats_.end() ? nullptr : &it->second;
}

// A snapshot: online says whether the account is signed on at the time of this call.
GroupChatMember LoopbackServer::memberOf(const Account& account) const {
    return GroupChatMember{.name = account.name,
                           .number = account.number,
                           .avatar = account.avatar,
                           .online = isSignedOn(account.name)};
}

// Starts a chat with the asker as its only member and the others as invited. Names that lead to no
// account are passed over silently, and the chat is refused only when no invitee is left.
bool LoopbackServer::createGroupChat(Peer& peer, const Tag& tag, const client::CreateGroupChat& message) {
    const Account* mine = me(peer);
    std::vector<const Account*> invitees;
    for (const std::string& name : message.members) {
        const Account* invitee = account(name);
        // Accounts are compared by pointer, not by the name as typed, so two spellings that lead
        // to the same account count once, and the asker can't be invited to their own chat.
        if (invitee != nullptr && invitee != mine &&
            std::find(invitees.begin(), invitees.end(), invitee) == invitees.end()) {
            invitees.push_back(invitee);
        }
    }
    if (invitees.empty()) {
        write(peer, server::Error{.message = "None of those people can be invited."}, tag);
        return true;
    }
    const std::string id = makeID("chat");
    GroupChatRecord& record = groupChats_[id];
    // The invited list is set to an empty vector rather than left unset, because the loop below
    // pushes into it without a check.
    record.chat = GroupChat{.id = id,
                            .name = message.name.value_or(""),
                            .members = {memberOf(*mine)},
                            .invited = std::vector<GroupChatMember>{},
                            .lastAt = stamp()};
    for (const Account* invitee : invitees) {
        record.chat.invited->push_back(memberOf(*invitee));
    }
    // The creator gets the chat before the invitation lines that refer to it. Those lines reach
    // the creator alone, since post() tells members and the invitees aren't members yet; they hear
    // through GroupChatInvite instead.
    write(peer, server::GroupChatState{.chat = record.chat}, tag);
    for (const Account* invitee : invitees) {
        tell(invitee->name, server::GroupChatInvite{.chat = record.chat, .from = mine->name});
        post(record, GroupChatMessage{.kind = std::string(GroupChatMessage::invited),
                                      .from = mine->name,
                                      .fromNumber = mine->number,
                                      .target = invitee->name});
    }
    return true;
}

// Adds one person to the invited list and announces it. An unknown chat gets no answer here, while
// an unknown name or an asker outside the chat gets an error.
bool LoopbackServer::inviteToGroupChat(Peer& peer, const Tag& tag, const client::InviteToGroupChat& message) {
    const Account* mine = me(peer);
    GroupChatRecord* record = groupChat(message.chat);
    const Account* invitee = account(message.name);
    if (record == nullptr) {
        return false;
    }
    if (invitee == nullptr) {
        write(peer, server::Error{.message = "Nobody is called " + message.name + "."}, tag);
        return true;
    }
    GroupChat& chat = record->chat;
    if (!isMember(chat, mine->name)) {
        write(peer,
              server::Error{.message = "You're not in that group chat.", .code = ErrorCode::notInGroupChat},
              tag);
        return true;
    }
    // Inviting someone who is already a member or already invited changes nothing and posts no
    // line, but the asker still gets the chat's state as the answer.
    if (!isMember(chat, invitee->name) && !isInvited(chat, invitee->name)) {
        const std::size_t invited = chat.invited ? chat.invited->size() : 0;
        // Open invitations take up places too, so accepting one can't push the chat over the
        // limit. With 3 members and 2 invited, 5 is compared with the maximum, and reaching it is
        // already full.
        if (static_cast<int64_t>(chat.members.size() + invited) >= GroupChat::maximumMembers) {
            write(peer,
                  server::Error{.message = "That group chat is full.", .code = ErrorCode::groupChatFull},
                  tag);
            return true;
        }
        if (!chat.invited) {
            chat.invited.emplace();
        }
        // Added before the invitation is sent, so the chat inside it already lists the invitee as
        // invited.
        chat.invited->push_back(memberOf(*invitee));
        tell(invitee->name, server::GroupChatInvite{.chat = chat, .from = mine->name});
        post(*record, GroupChatMessage{.kind = std::string(GroupChatMessage::invited),
                                       .from = mine->name,
                                       .fromNumber = mine->number,
                                       .target = invitee->name});
    }
    write(peer, server::GroupChatState{.chat = chat}, tag);
    tellMembers(*record, server::GroupChatState{.chat = chat}, mine->name);
    return true;
}

// Settles an invitation either way: the name leaves the invited list, a joined or declined line is
// posted, and the members get the new state. A second answer to the same invitation finds no entry
// and gets the error.
bool LoopbackServer::answerGroupChatInvite(Peer& peer, const Tag& tag,
                                           const client::AnswerGroupChatInvite& message) {
    const Account* mine = me(peer);
    GroupChatRecord* record = groupChat(message.chat);
    if (record == nullptr) {
        return false;
    }
    GroupChat& chat = record->chat;
    if (!isInvited(chat, mine->name)) {
        write(peer, server::Error{.message = "That invitation is gone.", .code = ErrorCode::notInGroupChat},
              tag);
        return true;
    }
    std::erase_if(*chat.invited, named(mine->name));
    if (message.accept) {
        // The chat comes before its first line, so the new member knows where the line belongs.
        chat.members.push_back(memberOf(*mine));
        write(peer, server::GroupChatState{.chat = chat}, tag);
    }
    // Someone who accepted is in the member list by now and receives this line; someone who
    // declined is in neither list and doesn't.
    post(*record, GroupChatMessage{.kind = std::string(message.accept ? GroupChatMessage::joined
                                                                      : GroupChatMessage::declined),
                                   .from = mine->name,
                                   .fromNumber = mine->number});
    tellMembers(*record, server::GroupChatState{.chat = chat}, mine->name);
    // Only an acceptance wrote an answer under the tag, so a refusal reports false.
    return message.accept;
}

// Answers the sender with the line's id and time, then posts the line to the members, the sender
// included, and last lets residentsHear have the text.
bool LoopbackServer::sendToGroupChat(Peer& peer, const Tag& tag, const client::SendToGroupChat& message) {
    const Account* mine = me(peer);
    GroupChatRecord* record = groupChat(message.chat);
    if (record == nullptr) {
        return false;
    }
    if (!isMember(record->chat, mine->name)) {
        write(peer,
              server::Error{.message = "You're not in that group chat.", .code = ErrorCode::notInGroupChat},
              tag);
        return true;
    }
    // The id and time are filled in here rather than left to post(), which keeps values that are
    // already set. That way the Sent answer and the posted line carry the same ones.
    GroupChatMessage line{.id = makeID("line"),
                          .kind = std::string(GroupChatMessage::message),
                          .from = mine->name,
                          .fromNumber = mine->number,
                          .text = message.text,
                          .style = message.style,
                          .at = stamp()};
    // The answer comes first, so the sender knows the line by its id when it comes back.
    write(peer, server::Sent{.id = line.id, .at = line.at}, tag);
    // The line is moved away here, so the Sent answer above has to read its id and time first.
    post(*record, std::move(line));
    residentsHear(*record, mine->name, message.text);
    return true;
}

// Takes the asker out of the chat without a tagged answer; someone who isn't a member is ignored.
bool LoopbackServer::leaveGroupChat(Peer& peer, const Tag&, const client::LeaveGroupChat& message) {
    const Account* mine = me(peer);
    GroupChatRecord* record = groupChat(message.chat);
    if (record == nullptr || !isMember(record->chat, mine->name)) {
        return false;
    }
    // Removed before the posting, so the left line and the new state go only to those who remain.
    // The leaver hears through GroupChatLeft.
    std::erase_if(record->chat.members, named(mine->name));
    tell(mine->name, server::GroupChatLeft{.chat = record->chat.id});
    post(*record, GroupChatMessage{.kind = std::string(GroupChatMessage::left),
                                   .from = mine->name,
                                   .fromNumber = mine->number});
    tellMembers(*record, server::GroupChatState{.chat = record->chat});
    return false;
}

// Passes the notice on to the other members and stores nothing. A notice from outside the chat is
// dropped without an error.
bool LoopbackServer::groupChatTyping(Peer& peer, const Tag&, const client::GroupChatTyping& message) {
    const Account* mine = me(peer);
    const GroupChatRecord* record = groupChat(message.chat);
    if (record != nullptr && isMember(record->chat, mine->name)) {
        tellMembers(
            *record,
            server::GroupChatTyping{.chat = message.chat, .from = mine->name, .isTyping = message.isTyping},
            mine->name);
    }
    return false;
}

// Sends one page of lines, the newest that come before the given sequence number, or the newest of
// all when none is given. The page stays in the order of the record, and only members get one.
bool LoopbackServer::groupChatHistory(Peer& peer, const Tag& tag,
                                      const client::GetGroupChatHistory& message) {
    const GroupChatRecord* record = groupChat(message.chat);
    if (record == nullptr || !isMember(record->chat, me(peer)->name)) {
        return false;
    }
    std::vector<GroupChatMessage> earlier;
    for (const GroupChatMessage& line : record->lines) {
        // The bound is exclusive, so a client pages back by passing the lowest seq it already
        // holds.
        if (!message.before || line.seq < *message.before) {
            earlier.push_back(line);
        }
    }
    // A limit of zero or less becomes 1, and one above historyMessages is cut down to it.
    const auto limit = static_cast<std::size_t>(std::clamp<int64_t>(
        message.limit.value_or(GroupChat::historyMessages), 1, GroupChat::historyMessages));
    // Lines are dropped from the older end. With seq 1 to 10, before 8 and a limit of 3, earlier
    // holds 1 to 7, skipped is 4, and the page is 5, 6 and 7 with more set.
    const std::size_t skipped = earlier.size() > limit ? earlier.size() - limit : 0;
    write(peer,
          server::GroupChatHistory{
              .chat = message.chat,
              .messages = {earlier.begin() + static_cast<std::ptrdiff_t>(skipped), earlier.end()},
              .more = skipped > 0},
          tag);
    return true;
}

// The list goes out without the tag, as the same message sendGroupChats writes elsewhere, hence
// false.
bool LoopbackServer::groupChats(Peer& peer, const Tag&, const client::GetGroupChats&) {
    sendGroupChats(peer, *me(peer));
    return false;
}

// Sorts the chats that concern the account into those it belongs to and those it is only invited
// to; the rest are left out.
void LoopbackServer::sendGroupChats(Peer& peer, const Account& account) {
    server::GroupChats chats;
    for (const auto& [id, record] : groupChats_) {
        if (isMember(record.chat, account.name)) {
            chats.list.push_back(record.chat);
        } else if (isInvited(record.chat, account.name)) {
            chats.invitations.push_back(record.chat);
        }
    }
    // Empty too: a new session hears that it has none, so that what a client kept from before (after
    // this server started again afresh, say) is not shown beside what comes next.
    write(peer, chats);
}

// Completes a line, stores it and sends it to the current members. It sets chat and seq itself,
// whatever the caller put there, but makes an id and a time only where they are missing.
void LoopbackServer::post(GroupChatRecord& record, GroupChatMessage line) {
    line.chat = record.chat.id;
    // One more than the last line kept, starting from 1: after seq 7 comes 8. groupChatHistory
    // pages by these numbers, so they have to keep growing within a chat.
    line.seq = record.lines.empty() ? 1 : record.lines.back().seq + 1;
    if (line.id.empty()) {
        line.id = makeID("line");
    }
    if (line.at == 0) {
        line.at = stamp();
    }
    record.chat.lastAt = line.at;
    record.lines.push_back(line);
    tellMembers(record, server::GroupChatMessageMessage{.message = line});
}

// Tells the members in the list at this moment, leaving out the one named in except, compared
// without regard to case; an empty except leaves out nobody. Invited people aren't told.
void LoopbackServer::tellMembers(const GroupChatRecord& record, const ServerMessage& message,
                                 const std::string& except) {
    for (const GroupChatMember& member : record.chat.members) {
        if (except.empty() || !unicode::caseInsensitiveEqual(utf8Of(member.name), except)) {
            tell(utf8Of(member.name), message);
        }
    }
}

} // namespace velmorin::testing
