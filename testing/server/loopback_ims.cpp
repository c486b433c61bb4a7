// The loopback server's instant messages: routing with the tagged answer, IMs kept for a member who
// is signed off, history with paging and read marks, typing notices and buzzes.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTcpSocket>
#include <QTimer>

#include <QDateTime>

#include <algorithm>

namespace velmorin::testing {

// Carries instant messages between accounts and keeps them in history_, one list for the whole
// server. Both a member's message and a resident's automatic answer go through deliverIM, which
// files the message and then either sends it at once or puts it in the recipient's offline list.
// That list is emptied only by acknowledgement. im() adds the tagged answer and the copies for the
// sender's other connections, and imHistory later picks a member's own messages out of the shared
// list.
LoopbackServer::Delivery LoopbackServer::deliverIM(const Account& from, Account& to, const std::string& text,
                                                   const std::optional<TextStyle>& style) {
    // One time and one id serve the history entry, the live or offline message and the result, so
    // a client can match the copies it gets by different ways.
    const int64_t at = stamp();
    const std::string id = makeID("im");
    history_.push_back(HistoryIM{.id = id,
                                 .at = at,
                                 .from = from.name,
                                 .fromNumber = from.number,
                                 .to = to.name,
                                 .toNumber = to.number,
                                 .text = text,
                                 .style = style});
    // Asked once and also returned, so what the sender is told agrees with the way the message
    // took.
    const bool delivered = isSignedOn(to.name);
    if (delivered) {
        tell(to.name, server::Im{.from = from.name,
                                 .text = text,
                                 .id = id,
                                 .at = at,
                                 .fromNumber = from.number,
                                 .style = style});
    } else {
        to.offline.push_back(OfflineMessage{
            .id = id, .from = from.name, .text = text, .at = at, .fromNumber = from.number, .style = style});
    }
    // Both conditions matter: without the second, two accounts that answer would set each other
    // off without end.
    if (to.answers && !from.answers) {
        // A moment later, as a person would; residents don't answer each other.
        QTimer::singleShot(600, this,
                           [this, resident = to.name, sender = from.name, answer = to.answers(text)] {
                               // The lambda holds names rather than references to the accounts,
                               // and answerAs looks them up again when the timer fires. The
                               // answer's text was already worked out when the timer was set.
                               answerAs(resident, sender, answer);
                           });
    }
    return {.id = id, .at = at, .delivered = delivered};
}

// Sends nothing if either account can't be found any more or if the resident's answer is empty.
void LoopbackServer::answerAs(const std::string& resident, const std::string& to, const std::string& text) {
    const Account* from = account(resident);
    Account* recipient = account(to);
    if (from != nullptr && recipient != nullptr && !text.empty()) {
        deliverIM(*from, *recipient, text, std::nullopt);
    }
}

// Routes a member's message to an account or, failing that, to the host account. An unknown
// recipient gets no answer here and gives false.
bool LoopbackServer::im(Peer& peer, const Tag& tag, const client::Im& message) {
    const Account* from = me(peer);
    Account* to = account(message.to);
    // An ordinary account comes first: the host is tried only when no account has the name. Such a
    // message goes to writeToHost and not through deliverIM, and its numeric id is turned into
    // text for the answer.
    if (to == nullptr && apps_.hostAccount && unicode::caseInsensitiveEqual(message.to, *apps_.hostAccount)) {
        const HostMessage wrote = writeToHost(from->name, message.text);
        if (tag) {
            write(peer, server::Sent{.id = std::to_string(wrote.id), .at = wrote.at}, tag);
        }
        return true;
    }
    if (to == nullptr) {
        return false;
    }
    const auto [id, at, delivered] = deliverIM(*from, *to, message.text, message.style);
    if (tag) {
        // stored is either true or absent, never false: it is set only when the recipient was
        // signed off and the message was kept.
        write(peer,
              server::Sent{.id = id, .at = at, .stored = delivered ? std::nullopt : std::optional(true)},
              tag);
    }
    // The sender's other devices file a copy.
    for (auto& other : peers_) {
        // Skips the connection that sent the message, which has its Sent answer, as well as
        // connections without a socket or without a signed-on member.
        if (other.get() != &peer && other->socket && other->member &&
            unicode::caseInsensitiveEqual(*other->member, from->name)) {
            write(*other, server::SentIM{.to = to->name,
                                         .toNumber = to->number,
                                         .text = message.text,
                                         .id = id,
                                         .at = at,
                                         .style = message.style,
                                         .stored = delivered ? std::nullopt : std::optional(true)});
        }
    }
    return true;
}

void LoopbackServer::deliverOffline(Peer& peer, const Account& account) {
    // Kept until acknowledged: a member who signs off before acknowledging gets them again.
    if (!account.offline.empty()) {
        write(peer, server::OfflineMessages{.list = account.offline});
    }
}

// Removes just the messages whose ids are listed. Ids that match nothing are ignored, so
// acknowledging twice does no harm.
bool LoopbackServer::ackOffline(Peer& peer, const Tag&, const client::AckOffline& message) {
    std::erase_if(me(peer)->offline, [&](const OfflineMessage& kept) {
        return std::find(message.ids.begin(), message.ids.end(), kept.id) != message.ids.end();
    });
    return false;
}

bool LoopbackServer::typing(Peer& peer, const Tag&, const client::Typing& message) {
    const Account* to = account(message.to);
    if (to == nullptr) {
        return false;
    }
    tell(to->name, server::Typing{.from = me(peer)->name, .isTyping = message.isTyping});
    return false;
}

// Unlike an IM, a buzz isn't kept for later: a recipient who is signed off means an error for the
// sender. A buzz that goes out gets no tagged answer.
bool LoopbackServer::buzz(Peer& peer, const Tag& tag, const client::Buzz& message) {
    const Account* from = me(peer);
    const Account* to = account(message.to);
    if (to == nullptr) {
        return false;
    }
    if (!isSignedOn(to->name)) {
        write(peer, server::Error{.message = to->name + " isn't signed on.", .code = ErrorCode::notOnline},
              tag);
        return true;
    }
    tell(to->name, server::Buzz{.from = from->name, .fromNumber = from->number});
    return false;
}

bool LoopbackServer::markRead(Peer& peer, const Tag&, const client::MarkRead& message) {
    // The key is lowercased, so marks for "Ann" and "ANN" are one entry, while the spelling last
    // used is kept beside it for imHistory to send back.
    auto& [name, through] = me(peer)->reads[unicode::lowercased(message.with)];
    name = message.with;
    // A mark only moves forward: after 50, a late 40 from another device leaves it at 50.
    through = std::max(through, message.through);
    return false;
}

// Filters the shared history down to the asker's messages, cuts one page from it and adds the
// asker's read marks.
bool LoopbackServer::imHistory(Peer& peer, const Tag& tag, const client::GetIMHistory& message) {
    const Account* mine = me(peer);
    const int64_t recentFrom =
        QDateTime::currentMSecsSinceEpoch() - HistoryIM::defaultDays * 24 * 60 * 60 * 1000;
    std::vector<HistoryIM> matching;
    for (const HistoryIM& kept : history_) {
        // Tells which side the asker is on, since the other person is then kept.to for a sent
        // message and kept.from for a received one.
        const bool sent = unicode::caseInsensitiveEqual(utf8Of(kept.from), mine->name);
        if (!sent && !unicode::caseInsensitiveEqual(kept.to, mine->name)) {
            continue;
        }
        if (message.with &&
            !unicode::caseInsensitiveEqual(sent ? kept.to : utf8Of(kept.from), *message.with)) {
            continue;
        }
        // Both bounds are exclusive: since 100 and before 200 let 101 to 199 through. Without
        // since, the bound is the start of the default span of days, less 1 so that a message at
        // exactly that moment is still included.
        if (kept.at <= message.since.value_or(recentFrom - 1) ||
            (message.before && kept.at >= *message.before)) {
            continue;
        }
        matching.push_back(kept);
    }
    // After `since` a page runs forward from it; otherwise it is the newest messages.
    const auto page = static_cast<std::size_t>(
        std::clamp<int64_t>(message.limit.value_or(options_.historyPageSize), 1, options_.historyPageSize));
    // With five matches and a page of two, more is true; since then gives the first two, and its
    // absence the last two.
    server::ImHistory answer{.more = matching.size() > page};
    if (message.since) {
        answer.messages.assign(matching.begin(), matching.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(page, matching.size())));
    } else {
        answer.messages.assign(matching.end() - static_cast<std::ptrdiff_t>(std::min(page, matching.size())),
                               matching.end());
    }
    // The marks of all the asker's conversations go along, even when the request names one person.
    // A name that no longer leads to an account gets the number 0.
    for (const auto& [key, mark] : mine->reads) {
        const Account* with = account(mark.first);
        answer.reads.push_back(
            IMRead{.with = mark.first, .withNumber = with ? with->number : 0, .through = mark.second});
    }
    write(peer, answer, tag);
    return true;
}

} // namespace velmorin::testing
