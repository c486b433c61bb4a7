#pragma once
// A menu as data: what each entry is called, whether it can be chosen, and what it does. The windows
// turn it into a QMenu; the tests read it as it is.
#include "app/buddylist/buddy_list_command.hpp"
#include "protocol/records/sentence.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace velmorin {

struct MenuItem {
    enum class Kind { button, toggle, submenu, divider, slot };

    Kind kind = Kind::button;
    // The app's words, a record's name, or the two together: each outside piece shows on its own.
    Sentence title;
    bool enabled = true;
    // Toggles only.
    bool checked = false;
    bool destructive = false;
    std::string tooltip;
    std::vector<MenuItem> items;
    // A toggle's action is called with the new value.
    std::function<void(bool)> run;
    // Or what the buddy list's window is asked to do; a toggle's asks for the value it turns to.
    std::optional<BuddyListCommand> command;

    static MenuItem button(Sentence title, std::function<void()> action, bool enabled = true) {
        return {.title = std::move(title), .enabled = enabled, .run = [action = std::move(action)](bool) {
                    action();
                }};
    }
    static MenuItem button(Sentence title, BuddyListCommand command, bool enabled = true) {
        return {.title = std::move(title), .enabled = enabled, .command = std::move(command)};
    }
    static MenuItem divider() { return {.kind = Kind::divider}; }

    // The entry with this title, at the top level, or null.
    static const MenuItem* find(const std::vector<MenuItem>& items, std::string_view title);
};

using PerformCommand = std::function<void(const BuddyListCommand&)>;

// Adds the items to the menu; a slot (a submenu of work still to come) shows nothing. An item's command
// goes to `perform`.
void fill(QMenu& menu, const std::vector<MenuItem>& items, const PerformCommand& perform = {});

} // namespace velmorin
