// Sending instant messages and the server's answers to them.
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Turns typed text into a line in the conversation, a transcript entry and a request, then keeps
// that line's delivery state in step with what comes back. sendIM shows a failed line if the
// connection state or the account behind the name forbids sending, and otherwise shows the line
// before asking the server. The line's id, the conversation key and the log travel with the
// request, so applySendReply and failSentLine can find the same line later or see that it has
// gone. Below protocol version 2 the line is settled at once.
template <class Lines> auto* lineWithID(Lines& lines, const QUuid& id) {
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const ChatLine& line) { return line.id == id; });
    return found != lines.end() ? &*found : nullptr;
}

} // namespace

// The buddy list's spelling wins, then the conversations' renamedName; the typed text is used only
// when neither has an answer.
std::string ChatClient::logName(const std::string& key, const std::string& typed) const {
    if (auto spelt = buddyList_->spelling(key)) {
        return std::move(*spelt);
    }
    return conversations_->renamedName(key).value_or(typed);
}

void ChatClient::sendIM(const std::string& to, const std::string& text,
                        const std::vector<TextStyle::Span>& spans) {
    const std::string key = unicode::lowercased(to);
    const std::optional<TextStyle> style = FormattingSettings::myStyle(defaults_, spans, text);
    // The log is chosen once and copied into the reply handlers, so a later note on delivery lands
    // in the same log as the message.
    const Transcripts::Conversation log = imLog(key, logName(key, to));
    const auto append = [&](const ChatLine& line) { conversations_->appendLine(key, line); };

    // A refused message still appears in the window with its reason, but returns before the sound
    // and the transcript record below.
    if (const std::optional<std::string_view> refusal = ConnectionStatus::sendRefusal(state_)) {
        append(ChatLine::now(account_->state().screenName, text, ChatLine::Kind::message,
                             ChatLineDelivery::failed(Sentence::words(*refusal)), style));
        return;
    }
    // An identity check may have turned the conversation to another account behind the name than the
    // one the server lists under it: a reply by name would reach the listed one, whom the window no
    // longer shows, so it goes nowhere and says why, until one of them writes again. For a name that
    // isn't a buddy the key lookup of the sealed send finds the same.
    if (const std::optional<std::string> refusal = addressRefusal(key)) {
        append(ChatLine::now(account_->state().screenName, text, ChatLine::Kind::message,
                             ChatLineDelivery::failed(Sentence::words(*refusal)), style));
        return;
    }
    environment_.services.sounds->play(SoundEvent::imSent);

    if (serverProtocolVersion_ < 2) {
        // An old server neither tags nor answers: the line counts as delivered once written.
        send(client::Im{.to = to, .text = text});
        const ChatLine line = ChatLine::now(account_->state().screenName, text, ChatLine::Kind::message,
                                            ChatLineDelivery::delivered());
        append(line);
        environment_.services.transcripts->record(line, log);
        return;
    }

    const ChatLine line = ChatLine::now(account_->state().screenName, text, ChatLine::Kind::message,
                                        ChatLineDelivery::sending(), style);
    // The line must be in the conversation before the request goes out, because the reply handlers
    // look it up by id and change nothing when they can't find it.
    append(line);
    environment_.services.transcripts->record(line, log);

    const QUuid id = line.id;
    const client::Im plain{.to = to, .text = text, .style = style};
    // A closure, so that sendSealed can be handed the unsealed send as well. It captures copies
    // because the handlers run after sendIM has returned.
    const auto sendPlain = [this, plain, id, key, log] {
        request(
            plain,
            [this, id, key, log](const ServerMessage& reply) {
                return applySendReply(reply, id, key, log) ? Reply::taken : Reply::unexpected;
            },
            [this, id, key, log] { failSentLine(Sentence::words(lostConnectionReason), id, key, log); });
    };
    // Never sealed to the service's own account, whose messages it must be able to read.
    if (operators_->isHost(to)) {
        sendPlain();
        return;
    }
    sendSealed(OutgoingIM{
        .to = to, .key = key, .text = text, .style = style, .line = id, .log = log, .sendPlain = sendPlain});
}

// The number listed for the name stands for where a reply would go. An unlisted name, or one
// listed without a number, gives nullopt and so no refusal.
std::optional<std::string> ChatClient::addressRefusal(const std::string& key) const {
    const auto listed = buddyList_->buddies().find(key);
    return otherHolderRefusal(key,
                              listed != buddyList_->buddies().end() ? listed->second.number : std::nullopt);
}

std::optional<std::string> ChatClient::actionRefusal(const std::string& key) const {
    const auto listed = buddyList_->buddies().find(key);
    return otherHolderRefusal(
        key, listed != buddyList_->buddies().end() ? listed->second.number : std::nullopt, true);
}

// Refuses only when both numbers are known and differ: talking to 12 while the name leads to 34
// gives a reason, while 12 and 12, or a missing number, gives none. The action flag only picks
// which rule supplies the reason.
std::optional<std::string> ChatClient::otherHolderRefusal(const std::string& key,
                                                          std::optional<int64_t> leadsTo, bool action) const {
    const std::optional<int64_t> talkingTo = buddyList_->number(key);
    if (!talkingTo || !leadsTo || *talkingTo == *leadsTo) {
        return std::nullopt;
    }
    return action ? IMRules::otherHolderActionReason(*talkingTo, *leadsTo)
                  : IMRules::otherHolderReason(*talkingTo, *leadsTo);
}

void ChatClient::failSentLine(const Sentence& reason, const QUuid& line, const std::string& key,
                              const Transcripts::Conversation& conversation) {
    // The conversation or the line may have gone while the request was under way; then nothing is
    // changed or logged.
    const auto lines = conversations_->state().conversations.find(key);
    if (lines == conversations_->state().conversations.end() || lineWithID(lines->second, line) == nullptr) {
        return;
    }
    conversations_->changeLine(key, line,
                               [&](ChatLine& own) { own.delivery = ChatLineDelivery::failed(reason); });
    // sendIM has already recorded the message, so the failure is added to the log as a line of its
    // own.
    environment_.services.transcripts->record(ChatLine::system("not delivered: " + reason), conversation);
}

// Returns whether the reply is accounted for; sendIM turns false into Reply::unexpected. An error
// gives true, and so does a reply whose line has gone.
bool ChatClient::applySendReply(const ServerMessage& reply, const QUuid& line, const std::string& key,
                                const Transcripts::Conversation& conversation) {
    if (const auto* error = std::get_if<server::Error>(&reply)) {
        failSentLine(refusalSaid(*error), line, key, conversation);
        return true;
    }
    const auto lines = conversations_->state().conversations.find(key);
    if (lines == conversations_->state().conversations.end()) {
        return true;
    }
    if (lineWithID(lines->second, line) == nullptr) {
        return true;
    }
    Transcripts& logs = *environment_.services.transcripts;
    if (const auto* sent = std::get_if<server::Sent>(&reply)) {
        noteIM(sent->at);
        conversations_->raiseMark(key, sent->at);
        // A reply without the stored flag counts as not stored, so the line becomes delivered.
        const bool stored = sent->stored.value_or(false);
        // The server's id and time are written into the line, replacing the local time it was
        // given when it was appended.
        conversations_->changeLine(key, line, [&](ChatLine& own) {
            own.serverID = sent->id;
            own.time = ChatLine::date(sent->at);
            own.delivery = stored ? ChatLineDelivery::stored() : ChatLineDelivery::delivered();
        });
        if (stored) {
            logs.record(ChatLine::system("saved for delivery when they sign on"), conversation);
        }
        return true;
    }
    return false;
}

} // namespace velmorin
