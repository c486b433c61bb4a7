#pragma once
// The lines of one conversation log as a list model. It follows its conversation's changes as they
// are announced: lines appended are rows inserted, lines changed are those rows' updates, at a cost
// that does not grow with the conversation. Handing it all the lines (a conversation read afresh)
// compares them by id: lines gone from the start are removed rows, new lines at either end are
// inserts, a line that changed is one row's update, and only a different order resets the model.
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
    // Rows `first` to `last` of `lines`, the conversation's lines now, were appended to it; rows
    // `first` to `last` of it changed. Either reads the whole when this model has lost step with it.
    void linesAppended(const std::vector<ChatLine>& lines, int first, int last);
    void linesChanged(const std::vector<ChatLine>& lines, int first, int last);
    // Rows `first` to `last` of `lines` are new among the rows this model holds, which kept their order.
    void linesInserted(const std::vector<ChatLine>& lines, int first, int last);
    const std::vector<ChatLine>& lines() const { return lines_; }
    const ChatLine& line(int row) const { return lines_.at(static_cast<std::size_t>(row)); }
    // The heading stands above the first line read back from the chat log, the divider below the last.
    ChatLogRow::Edges edges(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void findLogEdges();
    void changed(int row);
    // Finds the log's edges again after a change that may have moved them, and redraws the rows that
    // gained or lost one.
    void moveLogEdges();

    std::vector<ChatLine> lines_;
    std::optional<int> firstFromLog_;
    std::optional<int> lastFromLog_;
};

} // namespace velmorin
