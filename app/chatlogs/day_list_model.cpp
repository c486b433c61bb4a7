/*
 * Serves a list view one conversation's days from parallel data: a file name for each row and,
 * when given, a place in a shared folder list. setDays swaps all of it within one model reset,
 * after which the view asks data row by row. Paths are put together on request; icons outlast a
 * reset.
 */
#include "app/chatlogs/day_list_model.hpp"

#include "app/chatlogs/chat_logs_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/std_text.hpp"

#include <iterator>

namespace velmorin {

DayListModel::DayListModel(QObject* parent) : QAbstractListModel(parent) {}

void DayListModel::setDays(std::string folder, std::vector<std::string> names, std::string title,
                           bool namesAccounts, std::vector<std::string> alsoIn, std::vector<std::size_t> in,
                           std::map<std::size_t, std::vector<std::size_t>> inAlso) {
    beginResetModel();
    folders_ = {std::move(folder)};
    // The main folder takes place 0 and the others follow, so a place of 2 means the second entry
    // of alsoIn.
    folders_.insert(folders_.end(), std::make_move_iterator(alsoIn.begin()),
                    std::make_move_iterator(alsoIn.end()));
    days_ = std::move(names);
    // Compared with days_, which must be filled by now. A list of another length is dropped whole,
    // and path then puts each day in the first folder.
    in_ = in.size() == days_.size() ? std::move(in) : std::vector<std::size_t>{};
    inAlso_ = std::move(inAlso);
    title_ = std::move(title);
    namesAccounts_ = namesAccounts;
    endResetModel();
}

// A row past the end throws from at(), while a folder place out of range falls back to the first
// folder.
std::string DayListModel::path(std::size_t row) const {
    const std::size_t folder = in_.empty() ? 0 : in_.at(row);
    return folders_.at(folder < folders_.size() ? folder : 0) + "/" + days_.at(row);
}

std::vector<std::string> DayListModel::paths(std::size_t row) const {
    std::vector<std::string> found{path(row)};
    if (const auto also = inAlso_.find(row); also != inAlso_.end()) {
        for (const std::size_t folder : also->second) {
            // Unlike in path, a place out of range is skipped here.
            if (folder < folders_.size()) {
                found.push_back(folders_[folder] + "/" + days_.at(row));
            }
        }
    }
    return found;
}

int DayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(days_.size());
}

QVariant DayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= days_.size()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const std::string& name = days_[row];
    switch (role) {
    case Qt::DisplayRole:
        return OutsideText::shownSentence(ChatLogsRules::dayRow(name, title_, namesAccounts_));
    case Qt::DecorationRole: {
        const std::string_view symbol = ChatLogsRules::daySymbol(name);
        // The map's keys are views, not copies, so the symbol's text must outlive the model.
        auto icon = icons_.find(symbol);
        if (icon == icons_.end()) {
            icon = icons_.emplace(symbol, Symbols::icon(symbol, QPalette::WindowText)).first;
        }
        return icon->second;
    }
    case pathRole:
        return qs(path(row));
    default:
        return {};
    }
}

} // namespace velmorin
