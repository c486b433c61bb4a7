#pragma once
// Small pieces shared by the session's request methods: what the member typed, cleaned the one way
// the server expects, and the report of a request whose answer can no longer come.
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/records/date.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/blanks.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmorin {

// An optional code as typed: the blanks at its ends (tabs and space separators, not line breaks)
// dropped, and absent when nothing is left.
std::optional<std::string> typedCode(const std::optional<std::string>& typed);

// Tells the completion, if there is one, that the connection went before the answer came.
ChatClient::LostHandler lostHandler(const ChatClient::RefusalDone& done);

// Hands `deliver` an error that stands for a failure of the session's own (no answer in time, one it
// can't read): a reply handler sees it as any refusal, and `refusalSaid`/`refusalNamed` give the
// session's words for it, never a server's.
void deliverOwnFailure(const Sentence& words, const std::function<void(const ServerMessage&)>& deliver);
// What a refusal says: the server's words as one piece, or the session's own sentence when the
// request failed on this side.
Sentence refusalSaid(const server::Error& error);
// The same, with the server's words a name-like piece that stays on one line.
Sentence refusalNamed(const server::Error& error);

// A request that ends with a refusal or a case that means it worked: a refusal goes to the caller
// alone; on one of the `Success` cases, `onSuccess` runs before the caller hears, and `passOn` lets
// the dispatcher apply the case as well. Any other answer is unexpected, and fails the request.
template <class... Success>
ChatClient::ReplyHandler completing(RefusalDone done, bool passOn, std::function<void()> onSuccess = {}) {
    return [done = std::move(done), passOn, onSuccess = std::move(onSuccess)](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            if (done) {
                done(refusalSaid(*error));
            }
            return Reply::taken;
        }
        if ((std::holds_alternative<Success>(reply) || ...)) {
            if (onSuccess) {
                onSuccess();
            }
            if (done) {
                done(std::nullopt);
            }
            return passOn ? Reply::shared : Reply::taken;
        }
        return Reply::unexpected;
    };
}

// A request answered by one case that carries a value, or refused: `done` gets the value, or the
// server's sentence; a lost connection reports itself the same way.
template <class Case, class Value, class Done, class Take>
ChatClient::ReplyHandler answerOrRefusal(Done done, Take take) {
    return [done = std::move(done), take = std::move(take)](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            done(Answer<Value>(Refusal{refusalSaid(*error)}));
            return Reply::taken;
        }
        if (const auto* answer = std::get_if<Case>(&reply)) {
            done(Answer<Value>(take(*answer)));
            return Reply::taken;
        }
        return Reply::unexpected;
    };
}

template <class Done> ChatClient::LostHandler lostAnswer(Done done) {
    return [done = std::move(done)] { done(Refusal{Sentence::words(ChatClient::lostConnectionReason)}); };
}

// The newest `limit` lines that pass, oldest first.
template <class Keep>
std::vector<ReportedLine> reportedLines(const std::vector<ChatLine>& lines, int64_t limit, bool withProof,
                                        Keep keep) {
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

} // namespace velmorin
