#include "app/chatlogs/day_list_model.hpp"

#include "app/chatlogs/chat_logs_rules.hpp"
#include "app/widgets/symbols.hpp"

namespace velmorin {

DayListModel::DayListModel(QObject* parent) : QAbstractListModel(parent) {}

void DayListModel::setDays(std::vector<std::string> days) {
    beginResetModel();
    days_ = std::move(days);
    endResetModel();
}

int DayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(days_.size());
}

QVariant DayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= days_.size()) {
        return {};
    }
    const std::string& path = days_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(ChatLogsRules::dayLabel(path));
    case Qt::DecorationRole: {
        const std::string_view symbol = ChatLogsRules::daySymbol(path);
        auto icon = icons_.find(symbol);
        if (icon == icons_.end()) {
            icon = icons_.emplace(symbol, Symbols::icon(symbol, QPalette::WindowText)).first;
        }
        return icon->second;
    }
    case pathRole:
        return QString::fromStdString(path);
    default:
        return {};
    }
}

} // namespace velmorin
