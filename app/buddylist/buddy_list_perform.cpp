// What the buddy list's menus, toolbar and header ask for, carried out in one place: a model's request,
// a window, or a row of the sheet table.
#include "app/buddylist/buddy_list_window.hpp"

#include "app/frame/sheet_table.hpp"
#include "app/frame/window_registry.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/session_controls.hpp"
#include "protocol/unicode/unicode.hpp"

#include <variant>

namespace velmorin {
namespace {

// The sheet table's row for each sheet a command opens.
std::string rowKind(Command::Sheet sheet) {
    // Each string must equal the kind of a row in sheetRows(), which hands the same string to
    // sheets_->asked, so a name changed here has to change there too. There is no default label,
    // so a compiler that warns about unhandled enumerators can point out a new sheet.
    switch (sheet) {
    case Command::Sheet::addBuddy:
        return "addBuddy";
    case Command::Sheet::newGroup:
        return "newGroup";
    case Command::Sheet::newGroupChat:
        return "newGroupChat";
    case Command::Sheet::invites:
        return "invites";
    case Command::Sheet::away:
        return "away";
    case Command::Sheet::visibleTo:
        return "visibleTo";
    case Command::Sheet::customStatus:
        return "customStatus";
    case Command::Sheet::devices:
        return "devices";
    }
    // Reached only by a value that none of the cases names; without it the function would run off
    // its end, which is undefined behaviour.
    return {};
}

// Merges the call operators of several lambdas into one overload set, from which std::visit picks
// by the alternative's type. No deduction guide is declared, so writing Overloaded{...} without
// template arguments relies on C++20.
template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

} // namespace

// The returned function holds a bare pointer to this window, so it must not be called once the
// window is gone.
PerformCommand BuddyListWindow::performer() {
    return [this](const BuddyListCommand& command) { perform(command); };
}

// There is no catch-all case, so a new kind of command does not compile until it is handled here.
// Sheets that need data are not opened directly: their case fills the members that the rows in
// sheetRows() read, then calls updateSheets(), which has to come last. ShowSheet carries no data
// and asks by kind alone.
void BuddyListWindow::perform(const BuddyListCommand& command) {
    BuddyList& buddies = models_.buddyList;
    Account& account = models_.account;
    std::visit(Overloaded{
                   [&](const Command::OpenWindow& open) { windows_.open(open.kind, open.value); },
                   [&](const Command::OpenMyProfile&) {
                       // Lowercased so that the window's value does not depend on how the name is
                       // written: "AnnaB" opens "annab".
                       windows_.open("profile", unicode::lowercased(account.screenName()));
                   },
                   [&](const Command::OpenApp& open) { models_.apps.openApp(open.app, open.url); },
                   [&](const Command::MoveBuddy& move) { buddies.moveBuddy(move.name, move.group); },
                   [&](const Command::SetVisibleTo& set) { account.setVisibleTo(set.name, set.visible); },
                   [&](const Command::Block& block) { buddies.block(block.name); },
                   [&](const Command::Unblock& unblock) { buddies.unblock(unblock.name); },
                   [&](const Command::Report& report) {
                       // The evidence is gathered when the command runs, not when the sheet is
                       // built. The report row is wanted for as long as reporting_ holds a value,
                       // and closing the sheet resets it.
                       reporting_ = ReportTarget{
                           report.name,
                           models_.conversations.evidence(report.name, Conversations::evidenceLines),
                           "your conversation", std::nullopt};
                       updateSheets();
                   },
                   [&](const Command::RemoveBuddy& remove) { buddies.removeBuddy(remove.name); },
                   [&](const Command::RenameGroup& rename) {
                       // renaming_ makes the rename row wanted and gives it the old name;
                       // renameTo_ is only the text the prompt starts with.
                       renameTo_ = rename.group;
                       renaming_ = rename.group;
                       updateSheets();
                   },
                   [&](const Command::MoveGroup& move) { buddies.moveGroup(move.group, move.by); },
                   [&](const Command::RemoveGroup& remove) { buddies.removeGroup(remove.group); },
                   [&](const Command::ShowSheet& show) { sheets_->ask(rowKind(show.sheet)); },
                   [&](const Command::AddNetworkBuddy& add) {
                       // Only the connection decides whether the sheet is wanted: with a null one
                       // the row stays out, whatever the group.
                       addingNetworkGroup_ = add.group;
                       addingNetworkBuddy_ = add.connection;
                       updateSheets();
                   },
                   [&](const Command::SignOff&) {
                       // A sign-off the member asked for: the form that follows starts clean, not with a
                       // mid-session warning she has already seen here.
                       models_.session.setLastError(std::nullopt);
                       models_.session.signOff();
                   },
                   [&](const Command::SetAway& away) { account.setAway(away.message); },
                   [&](const Command::SetInvisible& set) { account.requestInvisible(set.invisible); },
                   [&](const Command::SetCustomStatus& set) { account.setCustomStatus(set.status); },
                   [&](const Command::BecomeAvailable& available) {
                       // The three flags are independent: with back and clearStatus set and
                       // appearOnline not, the away message and custom status go while visibility
                       // is left alone.
                       if (available.back) {
                           account.setAway(std::nullopt);
                       }
                       if (available.clearStatus) {
                           account.setCustomStatus(std::nullopt);
                       }
                       if (available.appearOnline) {
                           account.requestInvisible(false);
                       }
                   },
               },
               command);
}

} // namespace velmorin
