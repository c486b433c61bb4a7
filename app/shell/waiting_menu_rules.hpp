#pragma once
// What the Window menu offers of the conversations waiting for the member: buddies' first, then the
// rest, the newest first in each; the first few at the top, and every other one in a tree of "More"
// submenus, each level holding at most `mostItems`, so that each waiting conversation is reached
// however many there are, every level fits on the screen, and opening one costs what it shows. The
// menu itself ends with how many strangers' conversations the keeping rule let go ("and 12,345 more").
#include "clientkit/session/records/waiting_conversations.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velmorin::WaitingMenuRules {

// Listed at the top of the menu itself.
constexpr std::size_t listedFirst = 20;
// The most items one level of the menu holds, names and "More" submenus together.
constexpr std::size_t mostItems = 30;

using BuddyCheck = std::function<bool(const WaitingConversation&)>;

// Buddies' conversations first, then the others; the newest first in each.
std::vector<WaitingConversation> ordered(const WaitingConversations& waiting, const BuddyCheck& isBuddy);

// A range of the ordered list: its first place (from 0) and how many it holds.
struct Page {
    std::size_t first = 0;
    std::size_t count = 0;

    bool operator==(const Page&) const = default;
};

// The "More" submenus of the menu itself, after the first `listedFirst` of `count` conversations.
std::vector<Page> pages(std::size_t count);
// What a "More" submenu holds: nothing when it lists its conversations by name (they fit in one
// level), else the narrower ranges it is made of, at most `mostItems` of them.
std::vector<Page> pagesOf(const Page& page);
// "More (21–70)", counted from 1 as the member counts.
std::string pageTitle(const Page& page);

} // namespace velmorin::WaitingMenuRules
