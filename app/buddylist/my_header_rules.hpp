#pragma once
// The member's own header: the name line, the status line under it and the status menu.
#include "app/buddylist/menu_item.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/presence.hpp"

#include <optional>
#include <string>

namespace velmorin {

struct MyStatusFacts {
    std::string screenName;
    std::optional<int64_t> accountNumber;
    Status myStatus = Status::online;
    // The session's away message while away, else the stored one.
    std::string awayMessage;
    std::optional<CustomStatus> myCustomStatus;
    std::optional<Activity> myActivity;
    std::optional<Activity> myAppActivity;
    bool invisible = false;
    int64_t myWarning = 0;
    std::size_t devices = 0;
    bool supportsInvisible = false;
};

namespace MyHeaderRules {

// "Ada  #1042"
Sentence nameLine(const MyStatusFacts& facts);
// "👻 Invisible · Away: Lunch · Warning: 25%"
Sentence statusLine(const MyStatusFacts& facts);
std::string statusTooltip(const MyStatusFacts& facts);
std::vector<MenuItem> statusMenu(const MyStatusFacts& facts);
// "Available": back from away, the custom status cleared, visible again; only what is needed.
Command::BecomeAvailable becomeAvailable(const MyStatusFacts& facts);

} // namespace MyHeaderRules
} // namespace velmorin
