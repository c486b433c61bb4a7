#pragma once
// Whose uploaded pictures or gallery shares wait for an operator's approval. An open set: a server may
// send other words, which are held as they are.
#include <array>
#include <cstdint>
#include <string_view>

namespace velmorin::ApprovalMode {

// In the order the panes offer them.
inline constexpr std::string_view on = "on";
// Only reported members' and new members'.
inline constexpr std::string_view reported = "reported";
inline constexpr std::string_view off = "off";
inline constexpr std::array all{on, reported, off};
// The new-member periods in days that "reported" picture approval offers; 0 is no new-member wait.
inline constexpr std::array<int64_t, 5> newMemberDays{0, 3, 7, 14, 30};

} // namespace velmorin::ApprovalMode
