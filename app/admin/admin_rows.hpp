#pragma once
// A pane's rows as the server last listed them, and the row chosen among them kept by its key across
// each refill. Every list the operators' panes show is one of these, so that what a refused load
// leaves (no rows) and what stays chosen after a load is decided in one place, not once per pane.
#include "protocol/records/admin/admin_data.hpp"

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace velmorin {

// What a load makes of the chosen key.
enum class AdminKeep {
    // The chosen row while it is still listed, else the first row, else none.
    listedOrFirst,
    // The chosen key even when its row is no longer listed; none becomes the first row's key.
    chosenOrFirst,
    // The key as chosen, whatever the load lists.
    asChosen,
};

// `Key` is what tells a row from the others (a number, an identity); a list nothing is chosen in
// leaves it out.
template <class Row, class Key = std::monostate> class AdminRows {
public:
    using Field = std::optional<std::vector<Row>> AdminData::*;
    using KeyOf = Key (*)(const Row& row);

    AdminRows(Field field, KeyOf keyOf = nullptr, AdminKeep keep = AdminKeep::asChosen)
        : field_(field), keyOf_(keyOf), keep_(keep) {}

    // The answer's rows: none when the load was refused (`data` null) or the answer left them out.
    // Returns whether the chosen key changed.
    bool take(const AdminData* data) {
        rows_ = data != nullptr ? (data->*field_).value_or(std::vector<Row>{}) : std::vector<Row>{};
        return select(kept());
    }

    // Chooses a row by its key, as a click does; returns whether the choice changed.
    bool select(const std::optional<Key>& key) {
        if (key == selection_) {
            return false;
        }
        selection_ = key;
        return true;
    }

    const std::vector<Row>& all() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    const std::optional<Key>& selection() const { return selection_; }
    Key keyOf(const Row& row) const { return keyOf_(row); }

    // The position of the row with this key; none when it is not listed.
    std::optional<std::size_t> rowOf(const std::optional<Key>& key) const {
        for (std::size_t row = 0; key && row < rows_.size(); ++row) {
            if (keyOf_(rows_[row]) == *key) {
                return row;
            }
        }
        return std::nullopt;
    }
    // The chosen row while it is listed.
    const Row* selected() const {
        const std::optional<std::size_t> row = rowOf(selection_);
        return row ? &rows_[*row] : nullptr;
    }
    // The chosen key while its row is listed.
    std::optional<Key> shownKey() const { return selected() != nullptr ? selection_ : std::nullopt; }

private:
    std::optional<Key> kept() const {
        switch (keep_) {
        case AdminKeep::listedOrFirst:
            if (selected() != nullptr) {
                return selection_;
            }
            break;
        case AdminKeep::chosenOrFirst:
            if (selection_) {
                return selection_;
            }
            break;
        case AdminKeep::asChosen:
            return selection_;
        }
        return rows_.empty() ? std::nullopt : std::optional(keyOf_(rows_.front()));
    }

    Field field_;
    KeyOf keyOf_;
    AdminKeep keep_;
    std::vector<Row> rows_;
    std::optional<Key> selection_;
};

} // namespace velmorin
