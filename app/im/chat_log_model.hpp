#pragma once
// The lines of one conversation log as a list model. Handing it new lines compares them by id: new
// lines at either end are inserts, a line that changed (its delivery, say) is one row's update, and
// only a different order resets the model.
#include "app/im/chat_log_row.hpp"
#include "clientkit/session/records/chat_line.hpp"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace velmorin {

class ChatLogModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ChatLogModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setLines(const std::vector<ChatLine>& lines);
    const std::vector<ChatLine>& lines() const { return lines_; }
    const ChatLine& line(int row) const { return lines_.at(static_cast<std::size_t>(row)); }
    // The heading stands above the first line read back from the chat log, the divider below the last.
    ChatLogRow::Edges edges(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void findLogEdges();
    void changed(int row);

    std::vector<ChatLine> lines_;
    std::optional<int> firstFromLog_;
    std::optional<int> lastFromLog_;
};

} // namespace velmorin
