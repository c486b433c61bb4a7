#pragma once
// What an outside buddy's row does: a double click opens the IM window, and its menu sends a message,
// gets info, moves the buddy to another group or removes it.
#include "app/buddylist/menu_item.hpp"
#include "clientkit/buddylist/list_row.hpp"

#include <functional>
#include <string>
#include <vector>

namespace velmorin::NetworkRowMenu {

using Open = std::function<void(const std::string& kind, const std::string& target)>;

// The account's upper-case UUID, "/", the buddy's key.
std::string target(const ListRow::Outside& row);
// `groups`: the names of every group the buddy list shows, in its order.
std::vector<MenuItem> items(const ListRow::Outside& row, const std::vector<std::string>& groups,
                            const Open& open);

} // namespace velmorin::NetworkRowMenu
