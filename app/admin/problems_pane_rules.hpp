#pragma once
// The Problems pane's rules: the kinds the picker offers and their labels, which problems a kind
// shows (only in the client, by the exact word), and the member link's title and reference.
#include "protocol/records/admin/admin_problem.hpp"
#include "protocol/records/admin/admin_query.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::AdminProblemsRules {

struct Kind {
    std::string_view word;
    std::string_view label;
};
// In picker order; "all" first.
const std::vector<Kind>& kinds();
inline constexpr std::string_view all = "all";

AdminQuery query();
// The label of a kind of the table; any other word as it came.
std::string label(const std::string& kind);
// Positions in `problems` of those of `kind`, in their order; every one for "all". A word the table
// doesn't know shows only under "all".
std::vector<std::size_t> shown(const std::vector<AdminProblem>& problems, std::string_view kind);
// The link prefers the name; what it passes prefers "#" and the number. Neither: no link.
std::optional<std::string> memberTitle(const AdminProblem& problem);
std::optional<std::string> memberReference(const AdminProblem& problem);

} // namespace velmorin::AdminProblemsRules
