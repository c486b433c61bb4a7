/*
 * Keeps the operators' talks, inbox and counts in step with the server, and sends reports and
 * admin requests. A pushed host message first updates its member's inbox row, then joins the open
 * talk or, when none is open, waits in heardHost until openHostChat merges it. Two indexes,
 * heldIDs_ and inboxRows_, are derived from the talks and the inbox and are cleared by the change
 * signals, so code that replaces either must emit its signal. Requests answer through the callback
 * they were given.
 */
#include "clientkit/session/models/operators.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/server_integers.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"
#include "protocol/wire/messages/server/operators.hpp"
#include "protocol/wire/messages/server/session.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// A refused operator password gets a sentence that says what to type, the member's name in it a piece of
// its own; other refusals stand as sent.
Refusal adminRefusal(const server::Error& error, const AdminAction& action) {
    if (!error.code || *error.code != ErrorCode::badCredentials || !action.needsPassword()) {
        return Refusal{refusalSaid(error)};
    }
    Sentence text = "That isn't your password. Enter the one you sign on with";
    if (action.kind == AdminActionKind::resetPassword) {
        // Without a target the sentence ends "; Velmorin makes their new one."
        const Sentence owner = action.target ? Sentence::outside(*action.target) + "'s" : Sentence("their");
        text += "; Velmorin makes " + owner + " new one.";
    } else {
        text += ".";
    }
    return Refusal{text};
}

} // namespace

Operators::Operators(ChatClient& session, QObject* parent) : QObject(parent), session_(session) {
    // Connected first, so that the index is gone before anyone reads the new talks.
    connect(this, &Operators::hostChatsChanged, this, [this] { heldIDs_.clear(); });
    // The index holds row positions, so one that outlived its list could point a push at another
    // member's row or past the end.
    connect(this, &Operators::inboxChanged, this, [this] { inboxRows_.clear(); });
}

const std::vector<Lived<Operators>>& Operators::lifetimes() {
    // The two indexes need no entry, since a reset of hostChats or inbox announces the signal that
    // clears them. heardHost has no signal and resets silently; its entry names Operators because
    // the model can't be deduced from nullptr.
    static const std::vector<Lived<Operators>> table{
        lived<&State::isOperator>(Lifetime::signOn, &Operators::isOperatorChanged),
        lived<&State::adminWaiting>(Lifetime::signOn, &Operators::adminWaitingChanged),
        lived<&State::host>(Lifetime::signOn, &Operators::hostChanged),
        lived<&State::hostChats>(Lifetime::account, &Operators::hostChatsChanged),
        lived<&State::heardHost, Operators>(Lifetime::account, nullptr),
        lived<&State::inbox>(Lifetime::signOn, &Operators::inboxChanged),
        lived<&State::operatorNotice>(Lifetime::account, &Operators::operatorNoticeChanged),
    };
    return table;
}

bool Operators::isHost(std::string_view name) const {
    // Until a host is set, no name matches.
    return state_.host && unicode::caseInsensitiveEqual(name, utf8Of(state_.host->name));
}

void Operators::apply(const server::AdminWaiting& message) {
    // The message may leave out inbox and gallery; a missing one is stored as 0 and doesn't keep
    // the earlier count.
    assign(&State::adminWaiting,
           AdminWaiting{.reports = ServerIntegers::count(message.reports),
                        .pictures = ServerIntegers::count(message.pictures),
                        .inbox = ServerIntegers::count(message.inbox.value_or(0)),
                        .gallery = ServerIntegers::count(message.gallery.value_or(0))},
           &Operators::adminWaitingChanged);
}

void Operators::apply(const server::Host& message) {
    setHost(HostAccount{.name = message.name, .number = message.number});
}

void Operators::apply(const server::HostMessageMessage& message) {
    const std::string key = unicode::lowercased(message.member);
    // Comes before the returns below, so that the row follows the push whether or not the talk is
    // open.
    followInInbox(key, message.message);
    const auto chat = state_.hostChats.find(key);
    if (chat == state_.hostChats.end()) {
        hear(key, message.message);
        return;
    }
    // Must run before the message is appended: the first call fills the set from the talk, and
    // with the new line already there its id would be found and the message dropped as a repeat.
    if (!heldIDs(key, chat->second).insert(message.message.id).second) {
        return;
    }
    chat->second.push_back(message.message);
    if (KeptLines::trimmed(chat->second)) {
        // The set still names the lines just cut, so it goes and the next push builds it again
        // from what is left.
        heldIDs_.erase(key);
        emit hostChatReplaced(key);
    } else {
        emit hostMessageAppended(key);
    }
}

void Operators::followInInbox(const std::string& member, const HostMessage& message) {
    // Two listed names that differ only in case share a key, and try_emplace keeps the first:
    // "Ann" at row 0 and "ann" at row 2 both lead to row 0.
    if (inboxRows_.empty()) {
        for (std::size_t row = 0; row < state_.inbox.size(); ++row) {
            inboxRows_.try_emplace(unicode::lowercased(utf8Of(state_.inbox[row].name)), row);
        }
    }
    const auto found = inboxRows_.find(member);
    if (found == inboxRows_.end()) {
        return;
    }
    // With id 7 from 12:05 in the row, a push of id 7 or one from 12:04 is passed over, while id 8
    // from 12:05 replaces it.
    HostConversation& row = state_.inbox[found->second];
    // A repeat, or a message older than the one the row shows, changes nothing.
    if (message.id == row.last.id || message.at < row.last.at) {
        return;
    }
    row.last = message;
    // The newest message says whether the talk waits for the hosts: an operator's reply answers it, and
    // the member's next message makes it wait again.
    row.unanswered = message.fromMember;
    emit inboxRowChanged(static_cast<int>(found->second));
}

void Operators::hear(const std::string& member, const HostMessage& message) {
    std::vector<HostMessage>& messages = state_.heardHost.byMember.at(member);
    if (std::none_of(messages.begin(), messages.end(),
                     [&](const HostMessage& kept) { return kept.id == message.id; })) {
        // No signal follows, as no talk is open to show the line; openHostChat picks it up later.
        messages.push_back(message);
        KeptLines::trimmed(messages);
    }
}

void Operators::openHostChat(const std::string& member, std::vector<HostMessage> messages) {
    // The server's answer may predate pushes that came while it was on its way, or leave out what a
    // push said: a line the client was given still shows.
    std::unordered_set<int64_t> ids;
    // The answer's ids go in first, so its copy of a message wins over a pushed one. With 1 and 2
    // in the answer, 2 and 3 in the open talk and 4 heard, the result holds 1, 2, 3 and 4.
    for (const HostMessage& message : messages) {
        ids.insert(message.id);
    }
    const auto keep = [&](const std::vector<HostMessage>& more) {
        for (const HostMessage& message : more) {
            if (ids.insert(message.id).second) {
                messages.push_back(message);
            }
        }
    };
    if (const auto open = state_.hostChats.find(member); open != state_.hostChats.end()) {
        keep(open->second);
    }
    if (const std::vector<HostMessage>* heard = state_.heardHost.byMember.find(member)) {
        keep(*heard);
        // Only after keep has copied the lines, because heard points into this map.
        state_.heardHost.byMember.erase(member);
    }
    // Sorted before the trim, so that the bound cuts the oldest lines by time and not by source.
    // Lines of equal time stay in the order they were gathered, the server's answer first.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const HostMessage& a, const HostMessage& b) { return a.at < b.at; });
    KeptLines::trimmed(messages);
    state_.hostChats[member] = std::move(messages);
    // Also clears heldIDs_, whose set for this member would lack the ids just merged in.
    emit hostChatsChanged();
}

std::unordered_set<int64_t>& Operators::heldIDs(const std::string& member,
                                                const std::vector<HostMessage>& messages) {
    const auto [held, made] = heldIDs_.try_emplace(member);
    // A set that exists is returned without a look at the messages, so whoever appends a line must
    // insert its id, and any other change to the talk must drop the set.
    if (made) {
        for (const HostMessage& message : messages) {
            held->second.insert(message.id);
        }
    }
    return held->second;
}

void Operators::report(const std::string& name, ReportReason reason, const std::string& note,
                       const std::vector<ReportedLine>& evidence, const std::optional<std::string>& room,
                       const std::optional<std::string>& share, RefusalDone done) {
    client::Report message{.name = name, .reason = reason};
    if (!note.empty()) {
        message.note = note;
    }
    if (!evidence.empty()) {
        message.evidence = evidence;
    }
    // A server without the capability still gets the report, only without this field.
    if (session_.serverSupports(Capability::topicRooms)) {
        message.room = room;
    }
    if (session_.serverSupports(Capability::gallery)) {
        message.share = share;
    }
    session_.request(
        message,
        [name, reason, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                // A report may come without a callback, so each call of it is guarded.
                if (done) {
                    done(refusalSaid(*error));
                }
                return Reply::taken;
            }
            if (std::holds_alternative<server::Ok>(reply)) {
                Log::session().info("reported " + name + " for " + std::string(wordOf(reason)));
                if (done) {
                    done(std::nullopt);
                }
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        lostHandler(done));
}

void Operators::admin(const AdminQuery& query, AdminDataDone done) {
    // Here the callback runs before admin returns, so the caller must be ready for its answer
    // already. It is called unchecked and must not be empty.
    if (session_.state() != ChatClient::State::signedOn) {
        done(Refusal{Sentence::words(ChatClient::notConnectedAnswer)});
        return;
    }
    session_.request(client::AdminQueryMessage{.query = query},
                     answerOrRefusal<server::AdminDataMessage, AdminData>(
                         done, [](const server::AdminDataMessage& answer) { return answer.data; }),
                     lostAnswer(done));
}

void Operators::admin(const AdminAction& action, AdminActionDone done) {
    if (session_.state() != ChatClient::State::signedOn) {
        done(Refusal{Sentence::words(ChatClient::notConnectedAnswer)});
        return;
    }
    // Only the kind is logged, as the action may carry a password.
    Log::session().info("admin action: " + action.kind);
    // The answer is judged by the action's kind and target; the password stays out of the handler.
    AdminAction judged = action;
    // Only the copy loses its password; the request is built from the action itself, which still
    // carries it.
    judged.password.reset();
    session_.request(
        client::AdminActionMessage{.action = action},
        [judged = std::move(judged), done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(adminRefusal(*error, judged));
                return Reply::taken;
            }
            if (const auto* finished = std::get_if<server::AdminDone>(&reply)) {
                done(AdminActionResult{.message = utf8Of(finished->message), .codes = finished->madeCodes()});
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        lostAnswer(done));
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_operators.cpp"
