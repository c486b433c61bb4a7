// The system lines that the member's requests leave in a room or a conversation.
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {
namespace {

ChatLine systemLine(const std::string& text) {
    return ChatLine::make("", text, ChatLine::Kind::system, ChatLine::date(std::nullopt), std::nullopt,
                          ChatLine::Delivery::delivered(), false, std::nullopt, std::nullopt);
}

} // namespace

void ChatClient::noteInConversation(const std::string& name, const std::string& text) {
    const std::string key = unicode::lowercased(name);
    changeConversations([&](LinesByKey& conversations) { conversations[key].push_back(systemLine(text)); });
}

} // namespace velmorin
