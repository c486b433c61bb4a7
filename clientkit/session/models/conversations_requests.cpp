// The member's requests of a conversation: sending, typing, buzzing the other member, marking the
// talk read, and the lines that back a report about it.
#include "clientkit/session/models/conversations.hpp"

#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <algorithm>

namespace velmorin {

void Conversations::sendIM(const std::string& to, const std::string& text,
                           const std::vector<TextStyle::Span>& spans) {
    session_.sendIM(to, text, spans);
}

void Conversations::sendTyping(const std::string& to, bool typing) {
    // Typing under a name that leads to another account than the conversation's would tell that one.
    if (session_.addressRefusal(unicode::lowercased(to))) {
        // The refusal is dropped without a word here, while buzz writes it into the conversation.
        return;
    }
    session_.send(client::Typing{.to = to, .isTyping = typing});
}

// Asks actionRefusal, not the addressRefusal that sendTyping and buzz go by, so the two checks can
// answer differently for one name. The session is given the lowercased name in each case.
std::optional<std::string> Conversations::byNameRefusal(const std::string& name) const {
    return session_.actionRefusal(unicode::lowercased(name));
}

std::string Conversations::conversationWith(const std::string& name, int64_t number) {
    return session_.conversationFor(name, number);
}

void Conversations::buzz(const std::string& name) {
    if (session_.state() != ChatClient::State::signedOn) {
        return;
    }
    if (const std::optional<std::string> refusal = session_.addressRefusal(unicode::lowercased(name))) {
        note(name, Sentence::words(*refusal));
        return;
    }
    // The request ends in one of three ways: an error reply becomes a note in the conversation, Ok
    // writes the buzz line, and a lost connection leaves a note of its own. The line is written
    // only after Ok, so a refused buzz never shows as sent. The name is captured by value because
    // the caller's string may be gone when the reply comes.
    session_.request(
        client::Buzz{.to = name},
        [this, name](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                note(name, refusalSaid(*error));
                return Reply::taken;
            }
            if (std::holds_alternative<server::Ok>(reply)) {
                const std::string& me = session_.account().state().screenName;
                // The buddy's name an outside piece of the line, so a turned name can't turn the words.
                ChatLine line =
                    ChatLine::note("You buzzed " + Sentence::outside(name) + "!", ChatLine::Kind::buzz);
                // With the member as its sender, this line also ends the walk in unreadCount,
                // which stops at the member's newest line whatever its kind.
                line.from = me;
                appendLine(unicode::lowercased(name), line);
                const std::string key = unicode::lowercased(name);
                transcripts_->record(line, session_.imLog(key, session_.logName(key, name)));
                sounds_->play(SoundEvent::buzz);
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [this, name] { note(name, Sentence::words(std::string(ChatClient::lostConnectionReason))); });
}

void Conversations::markRead(const std::string& key) {
    const auto conversation = state_.conversations.find(key);
    if (conversation == state_.conversations.end()) {
        return;
    }
    const std::vector<ChatLine>& lines = conversation->second;
    // Searches from the back for the last line that has a server ID. Lines without one are passed
    // over, and a talk with none at all is left unmarked.
    const auto newest = std::find_if(lines.rbegin(), lines.rend(),
                                     [](const ChatLine& line) { return line.serverID.has_value(); });
    if (newest == lines.rend()) {
        return;
    }
    // Rounded by the same function as in unreadCount, so both compare equal values. With a mark of
    // 5000, a newest line at 5000 changes nothing, and one at 5001 goes on. A talk never marked
    // counts as 0.
    const int64_t through = roundedMilliseconds(newest->time);
    if (through <= state_.markedRead.valueOr(key, 0)) {
        return;
    }
    // Read marks matter when another device shows the same talk, or when history comes back at sign-on.
    const bool toServer = session_.state() == ChatClient::State::signedOn &&
                          session_.serverSupports(Capability::devices) &&
                          (session_.account().state().devices.size() > 1 || state_.loadsRecentIMs);
    // With loadsRecentIMs set, the mark is raised here even while signed off. Without it, the mark
    // is raised only if it also goes to the server.
    if (!toServer && !state_.loadsRecentIMs) {
        return;
    }
    raiseMark(key, through);
    if (!toServer) {
        return;
    }
    // The key is lowercased, so a better spelling is looked for: first the buddy list's shown
    // name, then the sender's name on the newest line that came from this key. The key itself is
    // the last resort.
    std::string with = key;
    if (const auto shown = session_.buddyList().shownName(key)) {
        with = *shown;
    } else if (const auto spoke = std::find_if(
                   lines.rbegin(), lines.rend(),
                   [&](const ChatLine& line) { return unicode::lowercased(utf8Of(line.from)) == key; });
               spoke != lines.rend()) {
        with = utf8Of(spoke->from);
    }
    session_.send(client::MarkRead{.with = with, .through = through});
}

// Walks from the newest line back and stops at the member's own line or at the read mark. With a
// mark of 2000 and the other member's messages at 1000, 2000, 3000 and 4000, the answer is 2. A
// line of the member's own between the last two makes it 1.
int64_t Conversations::unreadCount(const std::string& key) const {
    const auto conversation = state_.conversations.find(key);
    if (conversation == state_.conversations.end()) {
        return 0;
    }
    const int64_t readThrough = state_.markedRead.valueOr(key, 0);
    const std::string& me = session_.account().state().screenName;
    int64_t unread = 0;
    for (auto line = conversation->second.rbegin(); line != conversation->second.rend(); ++line) {
        if (unicode::caseInsensitiveEqual(utf8Of(line->from), me)) {
            break;
        }
        // Tested before the time, so a note or a line without a server ID neither counts nor ends
        // the walk.
        if (line->kind != ChatLine::Kind::message || !line->serverID) {
            continue;
        }
        // Stopping here relies on the lines standing in time order, as older ones are not looked
        // at.
        if (roundedMilliseconds(line->time) <= readThrough) {
            break;
        }
        ++unread;
    }
    return unread;
}

std::vector<ReportedLine> Conversations::evidence(const std::string& with, int64_t limit) const {
    const auto conversation = state_.conversations.find(currentKey(unicode::lowercased(with)));
    if (conversation == state_.conversations.end()) {
        return {};
    }
    // The franking proof travels with each line that has one, so the operators can check it.
    return reportedLines(conversation->second, limit, true, [](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message || line.kind == ChatLine::Kind::autoResponse;
    });
}

} // namespace velmorin
