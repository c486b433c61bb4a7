#include "clientkit/session/request_support.hpp"

#include "protocol/wire/messages/client/account.hpp"

namespace velmorin {

std::string withoutEndBlanks(std::string_view typed) {
    // The same blanks a sign-in code loses; an empty result stays an (empty) text here.
    return client::signInCode(typed).value_or(std::string());
}

std::optional<std::string> typedCode(const std::optional<std::string>& typed) {
    if (!typed) {
        return std::nullopt;
    }
    return client::signInCode(*typed);
}

ChatClient::LostHandler lostHandler(const ChatClient::Completion& done) {
    if (!done) {
        return {};
    }
    return [done] { done(std::string(ChatClient::requestLostText)); };
}

} // namespace velmorin
