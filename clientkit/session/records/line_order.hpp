#pragma once
// The order the windows show merged line lists in, top to bottom. Both sorts are stable: lines with
// equal keys keep the order they had.
#include "clientkit/session/records/chat_line.hpp"

#include <vector>

namespace velmorin::LineOrder {

// A group chat's lines by the server's sequence number; lines without one come after all numbered ones.
void sortGroupChat(std::vector<ChatLine>& lines);
bool inGroupChatOrder(const std::vector<ChatLine>& lines);
// A conversation's lines by time.
void sortConversation(std::vector<ChatLine>& lines);

} // namespace velmorin::LineOrder
