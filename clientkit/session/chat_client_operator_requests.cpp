// The member's word to the operators (reports with the lines that back them) and the operators' own
// admin queries and actions.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// The newest `limit` lines that pass, oldest first.
template <class Keep>
std::vector<ReportedLine> newestReported(const std::vector<ChatLine>& lines, int64_t limit, bool withProof, Keep keep) {
    std::vector<ReportedLine> found;
    for (const ChatLine& line : lines) {
        if (keep(line)) {
            found.push_back(ReportedLine{.from = line.from,
                                         .text = line.text,
                                         .at = roundedMilliseconds(line.time),
                                         .proof = withProof ? line.proof : std::nullopt});
        }
    }
    const auto wanted = static_cast<std::size_t>(std::max<int64_t>(limit, 0));
    if (found.size() > wanted) {
        found.erase(found.begin(), found.end() - static_cast<std::ptrdiff_t>(wanted));
    }
    return found;
}

// A refused operator password gets a sentence that says what to type; other refusals stand as sent.
std::string adminRefusal(const server::Error& error, const AdminAction& action) {
    if (!error.code || *error.code != ErrorCode::badCredentials || !action.needsPassword()) {
        return error.message;
    }
    std::string text = "That isn't your password. Enter the one you sign on with";
    if (action.kind == AdminActionKind::resetPassword) {
        const std::string owner = action.target ? *action.target + "'s" : std::string("their");
        return text + "; Velmorin makes " + owner + " new one.";
    }
    return text + ".";
}

} // namespace

std::vector<ReportedLine> ChatClient::evidence(const std::string& with, int64_t limit) const {
    const auto conversation = values_.conversations.find(currentKey(unicode::lowercased(with)));
    if (conversation == values_.conversations.end()) {
        return {};
    }
    // The franking proof travels with each line that has one, so the operators can check it.
    return newestReported(conversation->second, limit, true, [](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message || line.kind == ChatLine::Kind::autoResponse;
    });
}

std::vector<ReportedLine> ChatClient::roomEvidence(const std::string& room, int64_t limit) const {
    const auto joined = values_.rooms.find(unicode::lowercased(room));
    if (joined == values_.rooms.end()) {
        return {};
    }
    return newestReported(joined->second.log, limit, false, [this](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && !isHost(line.from);
    });
}

std::vector<ReportedLine> ChatClient::groupChatEvidence(const std::string& chat, int64_t limit) const {
    const auto lines = values_.groupChatLines.find(chat);
    if (lines == values_.groupChatLines.end()) {
        return {};
    }
    return newestReported(lines->second, limit, false, [this](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && !isHost(line.from);
    });
}

void ChatClient::report(const std::string& name, ReportReason reason, const std::string& note,
                        const std::vector<ReportedLine>& evidence, const std::optional<std::string>& room,
                        const std::optional<std::string>& share, RefusalDone done) {
    client::Report message{.name = name, .reason = reason};
    if (!note.empty()) {
        message.note = note;
    }
    if (!evidence.empty()) {
        message.evidence = evidence;
    }
    if (serverSupports(Capability::topicRooms)) {
        message.room = room;
    }
    if (serverSupports(Capability::gallery)) {
        message.share = share;
    }
    request(
        message,
        [name, reason, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(error->message);
                }
                return true;
            }
            if (std::holds_alternative<server::Ok>(reply)) {
                Log::session().info("reported " + name + " for " + std::string(wordOf(reason)));
                if (done) {
                    done(std::nullopt);
                }
                return true;
            }
            return false;
        },
        lostHandler(done));
}

void ChatClient::admin(const AdminQuery& query, AdminDataDone done) {
    if (state_ != State::signedOn) {
        done(std::nullopt, std::string(notConnectedAnswer));
        return;
    }
    request(client::AdminQueryMessage{.query = query},
            valueOrRefusal<server::AdminDataMessage>(done, [](const server::AdminDataMessage& answer) { return answer.data; }),
            lostValue(done));
}

void ChatClient::admin(const AdminAction& action, AdminActionDone done) {
    if (state_ != State::signedOn) {
        done(std::nullopt, {}, std::string(notConnectedAnswer));
        return;
    }
    Log::session().info("admin action: " + action.kind);
    // The answer is judged by the action's kind and target; the password stays out of the handler.
    AdminAction judged = action;
    judged.password.reset();
    request(
        client::AdminActionMessage{.action = action},
        [judged = std::move(judged), done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(std::nullopt, {}, adminRefusal(*error, judged));
                return true;
            }
            if (const auto* finished = std::get_if<server::AdminDone>(&reply)) {
                done(finished->message, finished->madeCodes(), std::nullopt);
                return true;
            }
            return false;
        },
        [done] { done(std::nullopt, {}, std::string(lostConnectionReason)); });
}

} // namespace velmorin
