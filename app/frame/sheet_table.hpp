#pragma once
// The sheets and prompts a window can present, one row each, shown one at a time. The sheet on screen
// stays for as long as its own row wants it: nothing else wanted replaces or closes it, it waits. When
// none is on screen, what the member asked for comes first, then what the session put up, each by
// priority. A row wanted with another identity replaces its own sheet without writing anything back,
// or shows the new identity on the sheet it has when it can (`refresh`), so a stream of new identities
// costs no dialog each; a sheet the member dismisses writes back through its row's `closed`.
#include "clientkit/session/window_opening.hpp"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace velmorin {

struct SheetRow {
    std::string kind;
    // Lower comes first when several are wanted.
    int priority;
    // The identity of the sheet wanted now (what tells two of a kind apart), or nothing.
    std::function<std::optional<std::string>()> wanted;
    // The sheet, parented to the host window.
    std::function<QDialog*(QWidget* host, const std::string& identity)> make;
    // What dismissing it writes back; a kind asked for is forgotten before this runs.
    std::function<void(const std::string& identity)> closed = {};
    // Who puts it up: the member, or the session on its own (a challenge, a notice), whose sheet waits
    // for the member's sheets and typing, comes up quietly and can't be answered by keys meant for
    // something else.
    WindowOpening opening = WindowOpening::byMember;
    // Shows another identity on the row's sheet already made, in place of a new sheet, when set.
    std::function<void(QDialog& sheet, const std::string& identity)> refresh = {};
    // A sheet the session puts up once (a newcomer's interests): when the member opens a sheet of their
    // own over it while it waits, they passed it by, and it is dismissed (`closed` runs) rather than
    // coming back after.
    enum class PassedBy { waits, dismissed };
    PassedBy passedBy = PassedBy::waits;
};

class SheetTable : public QObject {
    Q_OBJECT

public:
    explicit SheetTable(QWidget& owner);
    // Its sheet hangs off the owner's window, which may outlive the owner (the buddy list inside the main
    // window, gone at sign-off): the sheet goes with the table, shown or waiting, writing nothing back.
    ~SheetTable() override;

    // Rows may come from several places; their priorities order them.
    void add(std::vector<SheetRow> rows);

    // Wanted until its sheet is dismissed: for sheets with no state of their own.
    void ask(const std::string& kind);
    // A row's `wanted` for a kind that is only asked for.
    std::function<std::optional<std::string>()> asked(const std::string& kind) const;
    // Whether the kind is asked for and not dismissed yet: on screen, or waiting to come up.
    bool isAsked(const std::string& kind) const { return asked_.contains(kind); }

    // Shows, replaces or closes the sheet after the wishes changed.
    void update();
    QDialog* sheet() const { return sheet_; }
    const std::vector<SheetRow>& rows() const { return rows_; }

private:
    const SheetRow* wantedRow(std::string& identity) const;
    const SheetRow* rowOf(const std::string& kind) const;
    // The member opened their own sheet over the row's, which waited for them.
    void passBy(const SheetRow& row, const std::string& identity);
    void takeDown();

    QWidget& owner_;
    std::vector<SheetRow> rows_;
    std::set<std::string> asked_;
    QPointer<QDialog> sheet_;
    std::string shownKind_;
    std::string shownIdentity_;
    std::string shown_;
};

} // namespace velmorin
