#pragma once
// The admin window's rules: whether the panel may show, what the closed view says, and which pane
// shows for a selection (the panes themselves: admin_panes.hpp).
#include <QString>

#include <optional>
#include <string_view>

namespace velmorin {

enum class AdminPane { reports, inbox, members, rooms, media, gallery, invites, server, problems, audit };

namespace AdminWindowRules {

// With no row selected the Reports pane shows.
AdminPane shown(std::optional<AdminPane> selected);

enum class Gate { panel, notOperator, signedOff };
// The panel only while signed on (not connecting, not reconnecting) as an operator.
Gate gate(bool signedOn, bool isOperator);

inline constexpr std::string_view closedTitle = "Operators Only";
inline constexpr std::string_view closedSymbol = "lock.shield";
// The closed view's sentence as rich text of our own: the command in code style.
QString closedDescription(Gate gate);

} // namespace AdminWindowRules
} // namespace velmorin
