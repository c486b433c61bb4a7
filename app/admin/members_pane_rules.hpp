#pragma once
// The Members pane's rules: the search it sends, what its list shows when empty, the badges a member
// wears in the list and the detail, and which member stays selected after a load.
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"
#include "protocol/records/admin/admin_member.hpp"
#include "protocol/records/admin/admin_query.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::MembersPaneRules {

// The colours badges and marks are drawn in.
enum class Tone { secondary, orange, green, purple, red };

struct Badge {
    std::string text;
    Tone tone = Tone::secondary;

    bool operator==(const Badge&) const = default;
};

// Status first, then operator, banned, suspended and open reports, each only when it holds.
std::vector<Badge> badges(const AdminMember& member);

// The search exactly as typed, the empty text included.
AdminQuery query(const std::string& search);

inline constexpr std::string_view emptySymbol = "person.fill.questionmark";
// The load's error, else "Nobody Found".
std::string emptyTitle(const std::optional<std::string>& loadError);

// "#1002"
std::string numberText(int64_t number);

// After a load: the selection while it is still listed, else the first item, else nothing.
template <class Item, class IdOf>
std::optional<int64_t> keptSelection(const std::vector<Item>& items, std::optional<int64_t> selection, IdOf idOf) {
    if (selection && std::any_of(items.begin(), items.end(), [&](const Item& item) { return idOf(item) == *selection; })) {
        return selection;
    }
    if (items.empty()) {
        return std::nullopt;
    }
    return idOf(items.front());
}

// A load's answer: the list it carries (empty when refused or left out) and its error, if any.
template <class Item>
std::optional<std::string> takeAnswer(const Answer<AdminData>& answer,
                                      std::optional<std::vector<Item>> AdminData::*list, std::vector<Item>& items) {
    if (const auto* data = std::get_if<AdminData>(&answer)) {
        items = (data->*list).value_or(std::vector<Item>{});
        return std::nullopt;
    }
    items.clear();
    return std::get<Refusal>(answer).text;
}

// The position of the item with this identity; nothing when it is not listed.
template <class Item, class IdOf>
std::optional<std::size_t> rowOf(const std::vector<Item>& items, std::optional<int64_t> id, IdOf idOf) {
    for (std::size_t row = 0; id && row < items.size(); ++row) {
        if (idOf(items[row]) == *id) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace velmorin::MembersPaneRules
