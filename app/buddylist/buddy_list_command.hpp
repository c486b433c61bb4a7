#pragma once
// What the buddy list's menus, toolbar and header ask for, as values: the rules return them, the tests
// compare them, and the window carries each out in one place (BuddyListWindow::perform).
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace velmorin {

class NetworkConnection;

namespace Command {

// A window by kind and value ("im", "bob").
struct OpenWindow {
    std::string kind;
    std::optional<std::string> value;
    bool operator==(const OpenWindow&) const = default;
};
// The member's own profile, under the name they have when they ask.
struct OpenMyProfile {
    bool operator==(const OpenMyProfile&) const = default;
};
struct OpenApp {
    std::optional<std::string> app;
    std::optional<std::string> url;
    bool operator==(const OpenApp&) const = default;
};

struct MoveBuddy {
    std::string name;
    std::string group;
    bool operator==(const MoveBuddy&) const = default;
};
struct SetVisibleTo {
    std::string name;
    bool visible = false;
    bool operator==(const SetVisibleTo&) const = default;
};
struct Block {
    std::string name;
    bool operator==(const Block&) const = default;
};
struct Unblock {
    std::string name;
    bool operator==(const Unblock&) const = default;
};
// Opens the report sheet with the conversation's last lines.
struct Report {
    std::string name;
    bool operator==(const Report&) const = default;
};
struct RemoveBuddy {
    std::string name;
    bool operator==(const RemoveBuddy&) const = default;
};

// Opens the rename prompt; a section of outside groups only is renamed here too.
struct RenameGroup {
    std::string group;
    bool operator==(const RenameGroup&) const = default;
};
struct MoveGroup {
    std::string group;
    int64_t by = 0;
    bool operator==(const MoveGroup&) const = default;
};
struct RemoveGroup {
    std::string group;
    bool operator==(const RemoveGroup&) const = default;
};

// A sheet or prompt that needs nothing more to open.
enum class Sheet { addBuddy, newGroup, newGroupChat, invites, away, visibleTo, customStatus, devices };
struct ShowSheet {
    Sheet sheet = Sheet::addBuddy;
    bool operator==(const ShowSheet&) const = default;
};
// The add sheet of a signed-on outside connection, into a group or the service's own.
struct AddNetworkBuddy {
    NetworkConnection* connection = nullptr;
    std::optional<std::string> group;
    bool operator==(const AddNetworkBuddy&) const = default;
};
struct SignOff {
    bool operator==(const SignOff&) const = default;
};

// The member's own status; no message is back from away.
struct SetAway {
    std::optional<std::string> message;
    bool operator==(const SetAway&) const = default;
};
struct SetInvisible {
    bool invisible = false;
    bool operator==(const SetInvisible&) const = default;
};
struct SetCustomStatus {
    std::optional<CustomStatus> status;
    bool operator==(const SetCustomStatus&) const = default;
};
// "Available": only what is needed of back from away, the custom status cleared and visible again.
struct BecomeAvailable {
    bool back = false;
    bool clearStatus = false;
    bool appearOnline = false;
    bool operator==(const BecomeAvailable&) const = default;
};

} // namespace Command

using BuddyListCommand =
    std::variant<Command::OpenWindow, Command::OpenMyProfile, Command::OpenApp, Command::MoveBuddy,
                 Command::SetVisibleTo, Command::Block, Command::Unblock, Command::Report,
                 Command::RemoveBuddy, Command::RenameGroup, Command::MoveGroup, Command::RemoveGroup,
                 Command::ShowSheet, Command::AddNetworkBuddy, Command::SignOff, Command::SetAway,
                 Command::SetInvisible, Command::SetCustomStatus, Command::BecomeAvailable>;

} // namespace velmorin
