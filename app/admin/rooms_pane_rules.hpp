#pragma once
// The Rooms pane's rules: which rooms the filter shows, which room is chosen, what the table and the
// detail say, and the actions the controls send (each targets the room's name as the server sent it).
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_room.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::AdminRoomsRules {

// The positions in `rooms` of the rooms whose name, owner, category or topic holds the filter, trimmed
// of blanks, ignoring case and canonically equivalent forms; every room for a blank filter. The server's
// order is kept.
std::vector<std::size_t> shown(const std::vector<AdminRoom>& rooms, std::string_view filter);
// The same over the four fields folded once per load, so that a keystroke only searches.
using FoldedRoom = std::array<std::string, 4>;
std::vector<FoldedRoom> folded(const std::vector<AdminRoom>& rooms);
std::vector<std::size_t> shown(const std::vector<FoldedRoom>& rooms, std::string_view filter);
// "12 member rooms. Built-in rooms are set in velmorind itself.", counting every loaded room.
std::string placeholder(std::size_t count);
// The "Reports" cell: empty without reports, "3", or "3 (1 open)"; red while any is open.
std::string reportsCell(const AdminRoom& room);
bool reportsAlarming(const AdminRoom& room);

// The detail's rows.
Sentence ownerText(const AdminRoom& room);
std::string nowText(const AdminRoom& room);
// "4, 1 open (under Reports)"; the row shows only with a report.
std::string reportsText(const AdminRoom& room);
std::string hideTitle(const AdminRoom& room);
std::string pinTitle(const AdminRoom& room);
// The category picker's entries after "Member Rooms" and its divider.
std::vector<std::string> categoryChoices(const std::vector<std::string>& categories);
bool canHandOver(std::string_view newOwner);
// Why "Hand Over" is grey: no new owner typed.
std::optional<std::string_view> handOverNotYet(std::string_view newOwner);
Sentence deleteTitle(const AdminRoom& room);
Sentence deleteMessage(const AdminRoom& room);

// The categories editor's text: one per line, no line feed after the last.
std::string categoryText(const std::vector<std::string>& categories);

AdminAction act(std::string_view kind, const AdminRoom& room, std::optional<std::string> text = std::nullopt,
                std::optional<std::string> reason = std::nullopt);
AdminAction toggleHidden(const AdminRoom& room);
AdminAction togglePinned(const AdminRoom& room);
AdminAction setCategories(const std::string& text);

} // namespace velmorin::AdminRoomsRules
