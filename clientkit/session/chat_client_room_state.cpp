// The two ways a joined room changes: its state in place, and a line added to its log (and offered
// to the chat logs). Both leave a room the member is not in alone.
#include "clientkit/session/session_messages.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin {

void ChatClient::mutateRoom(std::string_view name, const std::function<void(JoinedRoom&)>& change) {
    const auto room = values_.rooms.find(unicode::lowercased(name));
    if (room == values_.rooms.end()) {
        return;
    }
    change(room->second);
    emit roomsChanged();
}

void ChatClient::appendToRoom(std::string_view name, ChatLine line) {
    const auto room = values_.rooms.find(unicode::lowercased(name));
    if (room == values_.rooms.end()) {
        return;
    }
    const Transcripts::Room where{.me = values_.screenName, .room = room->second.info.name};
    room->second.log.push_back(line);
    emit roomsChanged();
    environment_.services.transcripts->record(line, where);
}

} // namespace velmorin
