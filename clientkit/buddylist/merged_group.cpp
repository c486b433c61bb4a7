#include "clientkit/buddylist/merged_group.hpp"

#include "protocol/unicode/unicode.hpp"

#include <unordered_set>

namespace velmorin::MergedGroups {

bool sameName(std::string_view a, std::string_view b) {
    return unicode::caseInsensitiveEqual(a, b);
}

std::vector<std::string> names(const std::vector<std::vector<std::string>>& lists) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& list : lists) {
        for (const std::string& name : list) {
            if (seen.insert(unicode::nfc(unicode::caseFolded(unicode::nfc(name)))).second) {
                result.push_back(name);
            }
        }
    }
    return result;
}

} // namespace velmorin::MergedGroups
