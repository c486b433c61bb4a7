// The loopback server's app services: challenges between signed-on members, the records a member
// asks for, and the host account's inbox that operators read and answer.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <algorithm>

namespace velmorin::testing {

// Carries game challenges between members, answers requests for records and tickets, and runs the
// conversations with the host account. A challenge is stored under a fresh id and removed when it
// is answered or cancelled, so it can be settled only once. Members' messages come in through
// writeToHost and operators' answers through hostReply; both file the message first and then push
// it to the operators with a fresh count. Admin requests that are not about the inbox go on to
// adminQuery and adminAction. Records are keyed by an ordered pair of lower-cased names.
void LoopbackApps::setRecords(const std::string& member, const std::string& against,
                              std::vector<AppRecords> list) {
    records[{unicode::lowercased(member), unicode::lowercased(against)}] = std::move(list);
}

// The pointer leads into the hostChats vector, so it must not be kept across a call that begins a
// new conversation.
LoopbackApps::HostChat* LoopbackApps::hostChat(const std::string& member) {
    const auto found = std::find_if(hostChats.begin(), hostChats.end(), [&](const HostChat& chat) {
        return unicode::caseInsensitiveEqual(chat.member, member);
    });
    return found == hostChats.end() ? nullptr : &*found;
}

// The first message begins the conversation. The returned reference points into the conversation's
// vector and may dangle after the next message, which is why writeToHost copies it at once.
const HostMessage& LoopbackApps::memberWrote(const std::string& member, const std::string& text, int64_t at) {
    HostChat* chat = hostChat(member);
    if (chat == nullptr) {
        hostChats.push_back({member, {}});
        chat = &hostChats.back();
    }
    return chat->messages.emplace_back(
        HostMessage{.id = nextMessage++, .fromMember = true, .text = text, .at = at});
}

// Counts conversations, not messages: three messages in a row from one member count as 1, and an
// operator's reply at the end takes that conversation out of the count.
int64_t LoopbackApps::unanswered() const {
    return std::count_if(hostChats.begin(), hostChats.end(), [](const HostChat& chat) {
        return !chat.messages.empty() && chat.messages.back().fromMember;
    });
}

// An unknown app, an app without games and an unknown game all fall through to the id, so the
// caller has something to show unless the id itself is empty.
std::string LoopbackApps::gameName(const std::string& app, const std::string& game) const {
    for (const AppInfo& info : apps.value_or(std::vector<AppInfo>{})) {
        if (info.id != app) {
            continue;
        }
        for (const AppGame& entry : info.games.value_or(std::vector<AppGame>{})) {
            if (entry.id == game) {
                return utf8Of(entry.name);
            }
        }
    }
    return game;
}

HostMessage LoopbackServer::writeToHost(const std::string& member, const std::string& text) {
    const HostMessage wrote = apps_.memberWrote(member, text, stamp());
    for (const std::string& name : admin_.operators) {
        tell(name, server::HostMessageMessage{.member = member, .message = wrote});
        // Counted after the message was filed, so the number already includes this conversation.
        tell(name, server::AdminWaiting{.inbox = apps_.unanswered()});
    }
    return wrote;
}

bool LoopbackServer::challenge(Peer& peer, const Tag& tag, const client::Challenge& message) {
    const Account* mine = me(peer);
    const Account* other = account(message.to);
    // A name without an account and a member who is signed off get the same refusal.
    if (other == nullptr || !isSignedOn(other->name)) {
        write(peer, server::Error{.message = message.to + " isn't signed on."}, tag);
        return true;
    }
    const std::string id = makeID("challenge");
    // With the default of 60'000, a challenge stamped 1'000'000 is announced as expiring at
    // 1'060'000. Both sides get this same value.
    const int64_t expiresAt = stamp() + apps_.challengeMilliseconds;
    // Filed before either side hears the id, so an answer or a cancellation that names it can be
    // matched.
    apps_.challenges[id] = {mine->name, other->name, message.app, message.game};
    write(peer, server::ChallengeSent{.id = id, .expiresAt = expiresAt}, tag);
    tell(other->name, server::Challenged{.id = id,
                                         .from = mine->name,
                                         .fromNumber = mine->number,
                                         .app = message.app,
                                         .game = message.game,
                                         .gameName = apps_.gameName(message.app, message.game),
                                         .expiresAt = expiresAt,
                                         .rated = message.rated});
    return true;
}

bool LoopbackServer::answerChallenge(Peer& peer, const Tag&, const client::AnswerChallenge& message) {
    const auto found = apps_.challenges.find(message.id);
    // Only the challenged member answers; anything else is a challenge the server does not know.
    if (found == apps_.challenges.end() || !unicode::caseInsensitiveEqual(found->second.to, me(peer)->name)) {
        return false;
    }
    // Copied because the erase below destroys the entry, while both names and the app are still
    // needed for the updates.
    const LoopbackApps::OpenChallenge open = found->second;
    apps_.challenges.erase(found);
    server::ChallengeUpdate update{
        .id = message.id, .state = message.accept ? ChallengeState::ready : ChallengeState::declined};
    // An accepted challenge starts as ready, and without tables becomes "unavailable" with the
    // sentence from noTables. Either way the member who accepted is told as well. A declined one
    // skips both branches, so only the challenger hears of it.
    if (message.accept && apps_.noTables) {
        update.state = ChallengeState("unavailable");
        update.message = apps_.noTables;
        tell(open.to, update);
    } else if (message.accept) {
        update.url = "https://" + open.app + ".example.net/table/" + message.id;
        update.app = open.app;
        tell(open.to, update);
    }
    tell(open.from, update);
    return false;
}

// Only the challenger can cancel; an unknown id or anyone else's request is ignored without an
// answer. The other member alone is told of the cancellation.
bool LoopbackServer::cancelChallenge(Peer& peer, const Tag&, const client::CancelChallenge& message) {
    const auto found = apps_.challenges.find(message.id);
    if (found == apps_.challenges.end() ||
        !unicode::caseInsensitiveEqual(found->second.from, me(peer)->name)) {
        return false;
    }
    // Copied before the erase, which would destroy the name.
    const std::string to = found->second.to;
    apps_.challenges.erase(found);
    tell(to, server::ChallengeUpdate{.id = message.id, .state = ChallengeState::cancelled});
    return false;
}

bool LoopbackServer::getTicket(Peer& peer, const Tag& tag, const client::GetTicket& message) {
    // The conditional yields a temporary copy, which the const reference keeps alive until the
    // method returns. Without an app list every ticket is refused.
    const std::vector<AppInfo>& offered = apps_.apps ? *apps_.apps : std::vector<AppInfo>{};
    if (std::none_of(offered.begin(), offered.end(),
                     [&](const AppInfo& app) { return app.id == message.app; })) {
        write(peer, server::Error{.message = "No such app."}, tag);
        return true;
    }
    // The ticket expires 60 seconds after the stamp, whatever challengeMilliseconds says.
    write(peer, server::Ticket{.app = message.app, .token = makeID("ticket"), .expiresAt = stamp() + 60'000},
          tag);
    return true;
}

bool LoopbackServer::appRecords(Peer& peer, const Tag& tag, const client::GetAppRecords& message) {
    // The asking member comes first in the key, so records set for A against B are not found when
    // B asks about A. A pair without records gets an empty list, not an error.
    const auto found =
        apps_.records.find({unicode::lowercased(me(peer)->name), unicode::lowercased(message.name)});
    write(peer,
          server::AppRecordsMessage{.name = message.name,
                                    .apps = found == apps_.records.end() ? std::vector<AppRecords>{}
                                                                         : found->second},
          tag);
    return true;
}

// The inbox queries of operators; every other query, and a scripted answer, is the admin side's.
bool LoopbackServer::hostInbox(Peer& peer, const Tag& tag, const client::AdminQueryMessage& message) {
    const std::string& kind = message.query.kind;
    // This only looks for a matching script and leaves it in the list, so that adminQuery can
    // still find it.
    const bool scripted = std::any_of(admin_.scripted.begin(), admin_.scripted.end(),
                                      [&](const ScriptedAnswer& script) { return script.matches(message); });
    // Someone who is not an operator is also passed on, so adminQuery decides what they get.
    // Operators' names are looked up in lower case.
    if ((kind != "inbox" && kind != "inboxConversation") || scripted ||
        !admin_.operators.contains(unicode::lowercased(me(peer)->name))) {
        return adminQuery(peer, tag, message);
    }
    AdminData data;
    if (kind == "inbox") {
        std::vector<HostConversation> inbox;
        // Newest conversation first, as the server lists them.
        for (auto chat = apps_.hostChats.rbegin(); chat != apps_.hostChats.rend(); ++chat) {
            const Account* member = account(chat->member);
            // A conversation whose member has no account any more can't be listed, since the
            // number and avatar come from the account.
            if (chat->messages.empty() || member == nullptr) {
                continue;
            }
            inbox.push_back({.name = member->name,
                             .number = member->number,
                             .avatar = member->avatar,
                             .last = chat->messages.back(),
                             .unanswered = chat->messages.back().fromMember});
        }
        data.inbox = std::move(inbox);
    } else {
        // A member who never wrote gets an empty conversation rather than an error.
        const LoopbackApps::HostChat* chat = apps_.hostChat(utf8Or(message.query.text));
        data.hostMessages = chat != nullptr ? chat->messages : std::vector<HostMessage>{};
    }
    answerAdmin(peer, tag, server::AdminDataMessage{.data = data});
    return true;
}

// An operator's answer to a member: filed in the conversation, pushed to every operator with the new
// count of conversations waiting.
bool LoopbackServer::hostReply(Peer& peer, const Tag& tag, const client::AdminActionMessage& message) {
    const bool scripted = std::any_of(admin_.scripted.begin(), admin_.scripted.end(),
                                      [&](const ScriptedAnswer& script) { return script.matches(message); });
    const Account* mine = me(peer);
    // As in hostInbox, other actions, scripted answers and people who are not operators are left
    // to the admin side, with the script still in place.
    if (message.action.kind != "hostReply" || scripted ||
        !admin_.operators.contains(unicode::lowercased(mine->name))) {
        return adminAction(peer, tag, message);
    }
    LoopbackApps::HostChat* chat = apps_.hostChat(message.action.target.value_or(""));
    const std::string text = utf8Or(message.action.text);
    // An operator can't begin a conversation: the member must have written first. An empty text
    // gets the same refusal.
    if (chat == nullptr || text.empty()) {
        answerAdmin(peer, tag, server::Error{.message = "There's no conversation with that member."});
        return true;
    }
    // Replies draw on the same counter as memberWrote, so ids rise across all conversations: a
    // member's message 1 may be followed by reply 2.
    const HostMessage reply{
        .id = apps_.nextMessage++, .fromMember = false, .text = text, .at = stamp(), .by = mine->name};
    chat->messages.push_back(reply);
    answerAdmin(peer, tag, server::AdminDone{.message = "Sent."});
    for (const std::string& name : admin_.operators) {
        tell(name, server::HostMessageMessage{.member = chat->member, .message = reply});
        // The reply is now the last message, so this conversation no longer counts as waiting.
        tell(name, server::AdminWaiting{.inbox = apps_.unanswered()});
    }
    return true;
}

} // namespace velmorin::testing
