/*
 * Sorts group chats by sequence number and conversations by time, stably, so lines with equal keys
 * keep their relative order.
 */
#include "clientkit/session/records/line_order.hpp"

#include <algorithm>
#include <limits>

namespace velmorin::LineOrder {

namespace {

bool bySeq(const ChatLine& a, const ChatLine& b) {
    // Standing in for a missing number, the largest value puts such lines last: 4, none, 2 becomes
    // 2, 4, none.
    constexpr int64_t unnumbered = std::numeric_limits<int64_t>::max();
    return a.seq.value_or(unnumbered) < b.seq.value_or(unnumbered);
}

} // namespace

void sortGroupChat(std::vector<ChatLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(), bySeq);
}

bool inGroupChatOrder(const std::vector<ChatLine>& lines) {
    return std::is_sorted(lines.begin(), lines.end(), bySeq);
}

void sortConversation(std::vector<ChatLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ChatLine& a, const ChatLine& b) { return a.time < b.time; });
}

} // namespace velmorin::LineOrder
