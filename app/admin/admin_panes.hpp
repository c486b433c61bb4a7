#pragma once
// The sidebar of the admin window: one row per pane, in order, with its title (also its identity),
// its symbol and how its view is made. A pane not built yet makes an empty view.
#include "app/admin/admin_window_rules.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace velmorin {

struct AdminModels;

// What a pane's view is made with.
struct AdminPaneContext {
    AdminModels& models;
    // Sends the operator to the Members pane with this member looked up.
    std::function<void(const std::string& member)> showMember;
    // The Members pane's first search: the member asked for last, or empty.
    std::string initialSearch;
};

struct AdminPaneRow {
    AdminPane pane;
    std::string_view title;
    std::string_view symbol;
    QWidget* (*make)(AdminPaneContext& context);
};

namespace AdminPanes {

const std::vector<AdminPaneRow>& rows();
const AdminPaneRow& row(AdminPane pane);
// The pane with this title; none for any other text.
std::optional<AdminPane> titled(std::string_view title);

} // namespace AdminPanes
} // namespace velmorin
