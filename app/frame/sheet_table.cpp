#include "app/frame/sheet_table.hpp"

#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace velmorin {

SheetTable::SheetTable(QWidget& owner) : QObject(&owner), owner_(owner) {}

SheetTable::~SheetTable() {
    if (sheet_) {
        takeDown();
    }
}

void SheetTable::takeDown() {
    // Taken down, not dismissed: nothing is written back.
    sheet_->disconnect(this);
    sheet_->disconnect(&owner_);
    sheet_->close();
    sheet_->deleteLater();
    sheet_ = nullptr;
}

void SheetTable::add(std::vector<SheetRow> rows) {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const SheetRow& a, const SheetRow& b) { return a.priority < b.priority; });
}

void SheetTable::ask(const std::string& kind) {
    asked_.insert(kind);
    update();
}

std::function<std::optional<std::string>()> SheetTable::asked(const std::string& kind) const {
    return [this, kind]() -> std::optional<std::string> {
        if (asked_.contains(kind)) {
            return std::string();
        }
        return std::nullopt;
    };
}

const SheetRow* SheetTable::wantedRow(std::string& identity) const {
    for (const WindowOpening opening : {WindowOpening::byMember, WindowOpening::bySession}) {
        for (const SheetRow& row : rows_) {
            // An answer to the member's request comes when the session has it, among the session's.
            const WindowOpening comes =
                row.opening == WindowOpening::byAnswer ? WindowOpening::bySession : row.opening;
            if (comes != opening) {
                continue;
            }
            if (auto wanted = row.wanted()) {
                identity = std::move(*wanted);
                return &row;
            }
        }
    }
    return nullptr;
}

void SheetTable::passBy(const SheetRow& row, const std::string& identity) {
    if (row.passedBy != SheetRow::PassedBy::dismissed || !row.closed) {
        return;
    }
    // After this update: what it writes back changes what the rows want, and asks for another.
    QTimer::singleShot(0, this, [this, kind = row.kind, identity] {
        if (const SheetRow* passed = rowOf(kind); passed != nullptr && passed->wanted() == identity) {
            passed->closed(identity);
        }
    });
}

const SheetRow* SheetTable::rowOf(const std::string& kind) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const SheetRow& row) { return row.kind == kind; });
    return found != rows_.end() ? &*found : nullptr;
}

void SheetTable::update() {
    if (owner_.window() == &owner_ && !owner_.isVisible()) {
        // Not placed yet: sheets hang off a window, and the owner calls again once it is shown.
        return;
    }
    std::string identity;
    // A sheet on screen is the member's to finish: only its own row takes it down or changes it. One
    // still waiting to come up is not on screen yet, and gives way to what is wanted more; one that came
    // up quietly and waits for the member to go to it gives way to what the member asks for, and comes
    // back after.
    const SheetRow* row = nullptr;
    if (sheet_ && sheet_->isVisible()) {
        row = rowOf(shownKind_);
        const std::optional<std::string> wanted = row != nullptr ? row->wanted() : std::nullopt;
        row = wanted ? row : nullptr;
        identity = wanted.value_or(std::string());
        std::string asked;
        const SheetRow* mine =
            row != nullptr && QuietSheet::waitsForMember(*sheet_) ? wantedRow(asked) : nullptr;
        if (mine != nullptr && mine->opening == WindowOpening::byMember) {
            passBy(*row, identity);
            row = mine;
            identity = std::move(asked);
        }
    }
    if (row == nullptr) {
        row = wantedRow(identity);
    }
    const std::string key = row != nullptr ? row->kind + ":" + identity : std::string();
    if (sheet_ && key == shown_) {
        return;
    }
    if (sheet_ && row != nullptr && row->kind == shownKind_ && row->refresh) {
        row->refresh(*sheet_, identity);
        shown_ = key;
        shownIdentity_ = std::move(identity);
        return;
    }
    if (sheet_) {
        takeDown();
    }
    shown_ = key;
    shownKind_ = row != nullptr ? row->kind : std::string();
    shownIdentity_ = identity;
    if (row == nullptr) {
        return;
    }
    QDialog* dialog = row->make(owner_.window(), identity);
    sheet_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, kind = row->kind] {
        // What it showed last, which a refresh may have changed since it was made.
        const std::string identity = std::exchange(shownIdentity_, std::string());
        sheet_ = nullptr;
        shown_.clear();
        shownKind_.clear();
        asked_.erase(kind);
        for (const SheetRow& closing : rows_) {
            if (closing.kind == kind && closing.closed) {
                closing.closed(identity);
            }
        }
        QTimer::singleShot(0, this, &SheetTable::update);
    });
    KeyboardFocus::present(*dialog, row->opening);
}

} // namespace velmorin
