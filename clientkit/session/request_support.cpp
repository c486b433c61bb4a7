#include "clientkit/session/request_support.hpp"

#include "protocol/wire/messages/client/account.hpp"

namespace velmorin {

namespace {

// The error standing for the session's own failure while it is being handed out. Only this record
// is the session's: a server's error is never at its address, so none can pass for the session.
struct OwnFailure {
    const server::Error* error = nullptr;
    const Sentence* words = nullptr;
};
thread_local OwnFailure ownFailure;

const Sentence* ownWordsOf(const server::Error& error) {
    return ownFailure.error == &error ? ownFailure.words : nullptr;
}

} // namespace

std::optional<std::string> typedCode(const std::optional<std::string>& typed) {
    if (!typed) {
        return std::nullopt;
    }
    return client::signInCode(*typed);
}

ChatClient::LostHandler lostHandler(const ChatClient::RefusalDone& done) {
    if (!done) {
        return {};
    }
    return [done] { done(Sentence::words(ChatClient::lostConnectionReason)); };
}

void deliverOwnFailure(const Sentence& words, const std::function<void(const ServerMessage&)>& deliver) {
    // The sentence's text also fills the message, for any reader that only logs it.
    const ServerMessage failure = server::Error{.message = OutsideWords(words.sent())};
    const OwnFailure outer = ownFailure;
    ownFailure = {.error = &std::get<server::Error>(failure), .words = &words};
    deliver(failure);
    ownFailure = outer;
}

Sentence refusalSaid(const server::Error& error) {
    const Sentence* own = ownWordsOf(error);
    return own != nullptr ? *own : Sentence::said(error.message);
}

Sentence refusalNamed(const server::Error& error) {
    const Sentence* own = ownWordsOf(error);
    return own != nullptr ? *own : Sentence::outside(error.message);
}

} // namespace velmorin
