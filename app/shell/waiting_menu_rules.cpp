#include "app/shell/waiting_menu_rules.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velmorin::WaitingMenuRules {
namespace {

// `range` cut into at most `parts` ranges of the smallest power of `mostItems` that fits, so that each
// of them lists its names or cuts again into at most `mostItems`, and the depth grows with the
// logarithm of the count.
std::vector<Page> cut(const Page& range, std::size_t parts) {
    std::size_t size = mostItems;
    while (size * parts < range.count) {
        size *= mostItems;
    }
    std::vector<Page> result;
    for (std::size_t first = range.first; first < range.first + range.count; first += size) {
        result.push_back({.first = first, .count = std::min(size, range.first + range.count - first)});
    }
    return result;
}

} // namespace

std::vector<WaitingConversation> ordered(const WaitingConversations& waiting, const BuddyCheck& isBuddy) {
    std::vector<WaitingConversation> list = waiting.newestFirst();
    std::stable_partition(list.begin(), list.end(), isBuddy);
    return list;
}

std::vector<Page> pages(std::size_t count) {
    if (count <= listedFirst) {
        return {};
    }
    // One place is kept for the count of those let go by the keeping rule.
    return cut({.first = listedFirst, .count = count - listedFirst}, mostItems - listedFirst - 1);
}

std::vector<Page> pagesOf(const Page& page) {
    if (page.count <= mostItems) {
        return {};
    }
    return cut(page, mostItems);
}

std::string pageTitle(const Page& page) {
    return fmt::format("More ({}\u2013{})", page.first + 1, page.first + page.count);
}

} // namespace velmorin::WaitingMenuRules
