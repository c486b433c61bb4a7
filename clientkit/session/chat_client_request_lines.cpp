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

void ChatClient::noteInRoom(const std::string& room, const std::string& text) {
    const auto joined = values_.rooms.find(unicode::lowercased(room));
    if (joined == values_.rooms.end()) {
        return;
    }
    const ChatLine line = systemLine(text);
    joined->second.log.push_back(line);
    const std::string name = joined->second.info.name;
    emit roomsChanged();
    environment_.services.transcripts->record(line, Transcripts::Room{.me = values_.screenName, .room = name});
}

void ChatClient::noteInConversation(const std::string& name, const std::string& text) {
    const std::string key = unicode::lowercased(name);
    changeConversations([&](Conversations& conversations) { conversations[key].push_back(systemLine(text)); });
}

} // namespace velmorin
