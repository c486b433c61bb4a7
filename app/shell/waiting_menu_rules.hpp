#pragma once
// What the Window menu offers of the conversations waiting for the member: buddies' first, then the
// rest, the newest first in each; the first few at the top, and every other one in pages of "More"
// submenus, so that each waiting conversation is reached in two steps however many there are, while
// neither the menu nor a page grows faster than the square root of their number.
#include "clientkit/session/records/waiting_conversations.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velmorin::WaitingMenuRules {

// Listed at the top of the menu itself.
constexpr std::size_t listedFirst = 20;
// The fewest conversations on one "More" page.
constexpr std::size_t smallestPage = 50;

using BuddyCheck = std::function<bool(const WaitingConversation&)>;

// Buddies' conversations first, then the others; the newest first in each.
std::vector<WaitingConversation> ordered(const WaitingConversations& waiting, const BuddyCheck& isBuddy);

// A page of the ordered list: its first place (from 0) and how many it holds.
struct Page {
    std::size_t first = 0;
    std::size_t count = 0;

    bool operator==(const Page&) const = default;
};

// The pages after the first `listedFirst` of `count` conversations.
std::vector<Page> pages(std::size_t count);
// "More (21–70)", counted from 1 as the member counts.
std::string pageTitle(const Page& page);

} // namespace velmorin::WaitingMenuRules
