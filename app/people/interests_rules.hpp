#pragma once
// The newcomer's interests sheet, decided without a widget: the chips, choosing, adding one's own,
// and merging and ranking the members found for a choice.
#include "protocol/records/members/member_summary.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::InterestsRules {

constexpr std::size_t mostChosen = 10;
constexpr std::size_t mostOwnLength = 32;
constexpr std::size_t peopleShown = 5;

// The suggestions in order, then the chosen interests that are not among them (exact comparison).
std::vector<std::string> choices(const std::vector<std::string>& suggested,
                                 const std::vector<std::string>& chosen);
// Unchooses a chosen interest, or chooses it while fewer than ten are chosen.
std::vector<std::string> toggle(std::vector<std::string> chosen, const std::string& interest);
// The typed interest, trimmed and cut to 32 characters, appended; nothing when it is empty, already
// chosen in any case, or ten are chosen (the field then keeps its text).
std::optional<std::vector<std::string>> addOwn(const std::vector<std::string>& chosen,
                                               const std::string& typed);
// Why "Add" would add nothing (the cases addOwn refuses), or nothing when it adds.
std::optional<std::string_view> addNotYet(const std::vector<std::string>& chosen, const std::string& typed);
// Why "Done" is grey: nothing chosen yet.
std::optional<std::string_view> doneNotYet(const std::vector<std::string>& chosen);

// Merges one search's members into the people found so far for the same choice: the member and the
// service's own account are skipped, a member with no chosen interest is left out, one found again
// replaces their earlier entry; then the most shared interests first, ties by lower-cased name in
// code-point order.
std::vector<MemberSummary> merge(const std::vector<MemberSummary>& people,
                                 const std::vector<MemberSummary>& found,
                                 const std::vector<std::string>& snapshot, const std::string& me,
                                 const std::function<bool(const std::string&)>& isHost);
// How many of the member's interests are among the chosen ones (ignoring case); twice listed counts twice.
std::size_t shared(const MemberSummary& member, const std::vector<std::string>& chosen);
// The member's interests that match a chosen one, as the member wrote them, joined by ", ".
std::string matching(const MemberSummary& member, const std::vector<std::string>& chosen);

} // namespace velmorin::InterestsRules
