#include "app/shell/waiting_menu_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace velmorin::WaitingMenuRules {

std::vector<WaitingConversation> ordered(const WaitingConversations& waiting, const BuddyCheck& isBuddy) {
    std::vector<WaitingConversation> list = waiting.newestFirst();
    std::stable_partition(list.begin(), list.end(), isBuddy);
    return list;
}

std::vector<Page> pages(std::size_t count) {
    std::vector<Page> result;
    if (count <= listedFirst) {
        return result;
    }
    const std::size_t rest = count - listedFirst;
    const auto root = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(rest))));
    const std::size_t size = std::max(smallestPage, root);
    for (std::size_t first = listedFirst; first < count; first += size) {
        result.push_back({.first = first, .count = std::min(size, count - first)});
    }
    return result;
}

std::string pageTitle(const Page& page) { return fmt::format("More ({}\u2013{})", page.first + 1, page.first + page.count); }

} // namespace velmorin::WaitingMenuRules
