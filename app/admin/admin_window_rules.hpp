#pragma once
// The admin window's rules: whether the panel may show, what the closed view says, and which pane
// shows for a selection (the panes themselves: admin_panes.hpp).
#include "clientkit/session/connection_status.hpp"

#include <QString>

#include <optional>
#include <string_view>

namespace velmorin {

enum class AdminPane { reports, inbox, members, rooms, media, gallery, invites, server, problems, audit };

namespace AdminWindowRules {

// With no row selected the Reports pane shows.
AdminPane shown(std::optional<AdminPane> selected);

enum class Gate { panel, notOperator, reconnecting, signedOff };
// The panel only while signed on (not connecting, not reconnecting) as an operator. An operator's
// session that is reconnecting is not told it isn't one: the panel is waiting for the connection.
Gate gate(ConnectionStatus::State state, bool isOperator);

// What the closed view shows.
struct Closed {
    QString title;
    std::string_view symbol;
    // Rich text of our own: the command in code style.
    QString description;
};
Closed closed(Gate gate);

} // namespace AdminWindowRules
} // namespace velmorin
