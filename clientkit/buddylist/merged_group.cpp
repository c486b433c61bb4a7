/*
 * Compares and merges group names without regard to case, the first spelling winning.
 */
#include "clientkit/buddylist/merged_group.hpp"

#include "protocol/unicode/caseless_key.hpp"

#include <algorithm>
#include <unordered_set>

namespace velmorin::MergedGroups {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        // ASCII folding never changes the length, so unequal sizes settle it without lowering
        // either name.
        return a.size() == b.size() && ListRow::lowered(a) == ListRow::lowered(b);
    }
    return unicode::caseInsensitiveEqual(a, b);
}

std::vector<std::string> names(const std::vector<std::vector<std::string>>& lists) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& list : lists) {
        for (const std::string& name : list) {
            // The folded key decides, the original is kept: {"Friends"} and {"FRIENDS", "Work"}
            // give "Friends", "Work".
            if (seen.insert(unicode::caselessKey(name)).second) {
                result.push_back(name);
            }
        }
    }
    return result;
}

} // namespace velmorin::MergedGroups
