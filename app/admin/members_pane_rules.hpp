#pragma once
// The Members pane's rules: the search it sends, what its list shows when empty, the badges a member
// wears in the list and the detail.
#include "protocol/records/admin/admin_member.hpp"
#include "protocol/records/admin/admin_query.hpp"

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

} // namespace velmorin::MembersPaneRules
