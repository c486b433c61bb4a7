#include "clientkit/session/request_support.hpp"

#include "protocol/wire/messages/client/account.hpp"

namespace velmorin {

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

} // namespace velmorin
