#pragma once
// The decisions of start-up that need no window: whether sounds are on, which road start-up takes,
// and the start line.
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class UserDefaults;

struct StartUpRules {
    static constexpr const char* printMenusOption = "--print-menus";
    static constexpr int printMenusDelayMs = 2000;

    // "sounds.on" when it holds a Boolean, else on.
    static bool soundsEnabled(const UserDefaults& defaults);
    // Exactly the argument, anywhere on the command line.
    static bool printsMenus(const std::vector<std::string>& arguments);
    static std::string startLine(const std::string& systemVersion);
    // The links and files a start was given: every argument after the program that is not an option
    // (or an option's value), and every one after "--", as URLs; paths become file URLs against the
    // working folder.
    static std::vector<QString> openedItems(const std::vector<std::string>& arguments);
};

} // namespace velmorin
