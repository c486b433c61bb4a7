/*
 * Ties a buddy's row in the list to the windows it opens and to the commands of its menu. target
 * makes the string that names the account and the buddy, and items hands that string to the opener
 * for both windows. The look and order of the menu come from NetworkRowRules; this code supplies
 * what each item does. The row's connection must not be null when either function is called.
 */
#include "app/outside/network_row_menu.hpp"

#include "app/outside/network_rules.hpp"
#include "app/shell/main_window_rules.hpp"
#include "clientkit/outside/network_connection.hpp"
#include "oscar/oscar.hpp"

#include <QPointer>

namespace velmorin {

// The buddy's name is normalized, so spellings that normalize alike lead to one and the same
// conversation.
std::string NetworkRowMenu::target(const ListRow::Outside& row) {
    return MainWindowRules::outsideConversation(row.connection->id(), OSCAR::normalize(row.buddy.name));
}

std::vector<MenuItem> NetworkRowMenu::items(const ListRow::Outside& row,
                                            const std::vector<std::string>& groups, const Open& open) {
    // Key and target are worked out now and copied into the actions, which may run after the row
    // they came from is gone.
    const std::string key = OSCAR::normalize(row.buddy.name);
    const std::string shown = target(row);
    // The menu may outlive the connection (an account removed while it is open).
    QPointer<NetworkConnection> connection = row.connection;
    // Which groups can be chosen is settled here, from the account's groups at this moment; a
    // change made while the menu is open doesn't alter it.
    return NetworkRowRules::rowMenu(NetworkRowRules::moveTargets(groups, row.connection->groups(), key),
                                    {.sendMessage = [open, shown] { open("aim", shown); },
                                     .getInfo = [open, shown] { open("aiminfo", shown); },
                                     .moveTo =
                                         [connection, key](const std::string& group) {
                                             // The QPointer has turned null if the connection was
                                             // deleted meanwhile, and the click then does nothing.
                                             if (connection != nullptr) {
                                                 connection->moveBuddy(key, group);
                                             }
                                         },
                                     .remove =
                                         [connection, key] {
                                             if (connection != nullptr) {
                                                 connection->removeBuddy(key);
                                             }
                                         }});
}

} // namespace velmorin
