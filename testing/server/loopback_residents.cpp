// Residents, the members who are always there without a connection of their own: they step into rooms,
// speak and move there, start group chats, and answer a member who speaks to them a moment later, as a
// person would. Residents never answer each other, so two of them never talk in a loop.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTimer>

#include <algorithm>

namespace velmorin::testing {
namespace {

// In milliseconds, as QTimer::singleShot takes it.
constexpr int answerDelayMs = 900;

// Looks for the name anywhere in the text, ignoring case, so "hello ANN" names Ann.
bool named(const std::string& text, const std::string& name) {
    return unicode::lowercased(text).find(unicode::lowercased(name)) != std::string::npos;
}

} // namespace

// Does nothing if the room or the account is unknown. The occupant takes its name and avatar from
// the account, not from the caller's spelling.
void LoopbackServer::residentEnters(const std::string& roomName, const std::string& resident, double x,
                                    double y) {
    Room* entered = room(roomName);
    const Account* member = account(resident);
    if (entered == nullptr || member == nullptr) {
        return;
    }
    // Removing an earlier entry first keeps the resident from standing in the room twice. If they
    // were already there, the room hears them leave and then enter at the new place.
    residentLeaves(roomName, resident);
    const Occupant occupant{.name = member->name, .avatar = member->avatar, .x = x, .y = y};
    tellRoom(*entered, server::Entered{.room = utf8Of(entered->info.name), .occupant = occupant});
    entered->occupants.push_back(occupant);
}

void LoopbackServer::residentSays(const std::string& roomName, const std::string& resident,
                                  const std::string& text) {
    const Room* spoken = room(roomName);
    const Account* member = account(resident);
    // Dropping empty text also means that a resident whose answer comes out empty stays silent.
    if (spoken == nullptr || member == nullptr || text.empty()) {
        return;
    }
    tellRoom(*spoken, server::Said{.room = utf8Of(spoken->info.name),
                                   .from = member->name,
                                   .text = text,
                                   .id = makeID("said"),
                                   .at = stamp(),
                                   .style = std::nullopt});
}

// Moves only a resident who is already in the room; for anyone else nothing changes and nobody is
// told.
void LoopbackServer::residentMoves(const std::string& roomName, const std::string& resident, double x,
                                   double y) {
    Room* moved = room(roomName);
    if (moved == nullptr) {
        return;
    }
    for (Occupant& occupant : moved->occupants) {
        if (unicode::caseInsensitiveEqual(utf8Of(occupant.name), resident)) {
            occupant.x = x;
            occupant.y = y;
            tellRoom(*moved,
                     server::Moved{.room = utf8Of(moved->info.name), .name = occupant.name, .x = x, .y = y});
            return;
        }
    }
}

void LoopbackServer::residentLeaves(const std::string& roomName, const std::string& resident) {
    Room* left = room(roomName);
    if (left == nullptr) {
        return;
    }
    const auto erased = std::erase_if(left->occupants, [&](const Occupant& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), resident);
    });
    // The room is told only if someone was really removed, which keeps residentEnters from
    // announcing a departure on a first visit.
    if (erased > 0) {
        tellRoom(*left, server::Left{.room = utf8Of(left->info.name), .name = resident});
    }
}

// Returns the new chat's id, or an empty string if the starter has no account. Invited names
// without an account are passed over.
std::string LoopbackServer::residentStartsGroupChat(const std::string& resident, const std::string& name,
                                                    const std::vector<std::string>& invited) {
    const Account* starter = account(resident);
    if (starter == nullptr) {
        return {};
    }
    const std::string id = makeID("chat");
    GroupChatRecord& record = groupChats_[id];
    // `invited` is set to an empty list rather than left unset, because the loop below appends
    // through it.
    record.chat = GroupChat{.id = id,
                            .name = name,
                            .members = {memberOf(*starter)},
                            .invited = std::vector<GroupChatMember>{},
                            .lastAt = stamp()};
    for (const std::string& one : invited) {
        const Account* invitee = account(one);
        if (invitee == nullptr) {
            continue;
        }
        // Another resident has no connection on which to accept an invitation, so they become a
        // member at once and no invitation is sent.
        if (invitee->answers) {
            record.chat.members.push_back(memberOf(*invitee));
            continue;
        }
        // Added before the invitation goes out, because the invitation carries the chat as it
        // stands. With Ann and Bo invited in that order, Ann's copy lists Ann and Bo's lists both.
        record.chat.invited->push_back(memberOf(*invitee));
        tell(invitee->name, server::GroupChatInvite{.chat = record.chat, .from = starter->name});
        post(record, GroupChatMessage{.kind = std::string(GroupChatMessage::invited),
                                      .from = starter->name,
                                      .fromNumber = starter->number,
                                      .target = invitee->name});
    }
    return id;
}

// Used directly and by the delayed answers of residentsHear. The chat and the account are looked
// up by name on each call, so an answer for a chat that has gone in the meantime is dropped.
void LoopbackServer::residentPosts(const std::string& chat, const std::string& resident,
                                   const std::string& text) {
    GroupChatRecord* record = groupChat(chat);
    const Account* member = account(resident);
    if (record == nullptr || member == nullptr || text.empty()) {
        return;
    }
    post(*record, GroupChatMessage{.id = makeID("line"),
                                   .kind = std::string(GroupChatMessage::message),
                                   .from = member->name,
                                   .fromNumber = member->number,
                                   .text = text,
                                   .at = stamp()});
}

// Returns false, with nothing sent, unless both are in the room. The offer goes to the one member
// and not to the whole room.
bool LoopbackServer::residentOffersProp(const std::string& roomName, const std::string& resident,
                                        const std::string& member, const std::string& emoji) {
    Room* offered = room(roomName);
    if (offered == nullptr || occupantOf(*offered, resident) == nullptr ||
        occupantOf(*offered, member) == nullptr) {
        return false;
    }
    const Occupant& from = *occupantOf(*offered, resident);
    tell(member,
         server::PropOffered{
             .room = utf8Of(offered->info.name), .from = from.name, .emoji = emoji, .media = std::nullopt});
    return true;
}

// An account with `answers` set is a resident. Returning early when the speaker is one is what
// keeps residents from answering each other.
void LoopbackServer::residentsHear(const Room& heard, const std::string& from, const std::string& text) {
    const Account* speaker = account(from);
    if (speaker == nullptr || speaker->answers) {
        return;
    }
    for (const Occupant& occupant : heard.occupants) {
        const Account* resident = account(utf8Of(occupant.name));
        // In a room a resident answers only when named, and each one named does: a line naming
        // both Ann and Bo gets two answers.
        if (resident != nullptr && resident->answers && named(text, resident->name)) {
            // The answer is worked out now and only its sending waits. The lambda holds copies of
            // the names, because the room or account may have changed or gone when the timer
            // fires; residentSays then looks them up afresh. Passing `this` as the context drops
            // the timer if the server is destroyed first.
            QTimer::singleShot(
                answerDelayMs, this,
                [this, room = heard.info.name, name = resident->name, answer = resident->answers(text)] {
                    residentSays(utf8Of(room), name, answer);
                });
        }
    }
}

// Unlike in a room, at most one resident answers, and a line that names nobody still gets an
// answer if the chat has a resident.
void LoopbackServer::residentsHear(const GroupChatRecord& record, const std::string& from,
                                   const std::string& text) {
    const Account* speaker = account(from);
    if (speaker == nullptr || speaker->answers) {
        return;
    }
    // The resident named in the line answers; otherwise the first resident of the chat does.
    const Account* answering = nullptr;
    for (const GroupChatMember& member : record.chat.members) {
        const Account* resident = account(utf8Of(member.name));
        if (resident == nullptr || !resident->answers) {
            continue;
        }
        // The first resident is taken as a fallback and any later one who is named replaces it.
        // With residents Ann, Bo and Cy, "hello" picks Ann, "hello Bo" picks Bo, and a line naming
        // Bo and Cy picks Cy.
        if (answering == nullptr || named(text, resident->name)) {
            answering = resident;
        }
    }
    if (answering != nullptr) {
        QTimer::singleShot(answerDelayMs, this,
                           [this, chat = record.chat.id, name = answering->name,
                            answer = answering->answers(text)] { residentPosts(chat, name, answer); });
    }
}

// Greets a newcomer who is not a resident; residents entering get no greeting.
void LoopbackServer::residentsWelcome(const Room& entered, const std::string& member) {
    const Account* newcomer = account(member);
    if (newcomer == nullptr || newcomer->answers) {
        return;
    }
    for (const Occupant& occupant : entered.occupants) {
        const Account* resident = account(utf8Of(occupant.name));
        if (resident != nullptr && resident->answers) {
            QTimer::singleShot(answerDelayMs, this,
                               [this, room = entered.info.name, name = resident->name, member] {
                                   residentSays(utf8Of(room), name, "Hi " + member + "!");
                               });
            // Stops at the first resident in the list, so that a room with several of them gives
            // one greeting and not a chorus.
            return;
        }
    }
}

} // namespace velmorin::testing
