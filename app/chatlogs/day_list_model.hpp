#pragma once
// The days of one conversation as the chat-log browser lists them: each day file's date, with a lock for
// a sealed one. Rows are made only as the list draws them, so a conversation with any number of days is
// listed at once; each day is kept as its file's name alone, the folder once.
#include <QAbstractListModel>
#include <QIcon>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class DayListModel : public QAbstractListModel {
public:
    // The day file's path.
    static constexpr int pathRole = Qt::UserRole + 1;

    explicit DayListModel(QObject* parent = nullptr);

    // The day files' names in `folder`, in the order shown, of the conversation titled `title`; whether
    // their rows name the accounts their lines are with (ChatLogsRules::namesAccounts).
    void setDays(std::string folder, std::vector<std::string> names, std::string title = {}, bool namesAccounts = false);
    const std::vector<std::string>& days() const { return days_; }
    // The path of the day file in that row.
    std::string path(std::size_t row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string folder_;
    std::vector<std::string> days_;
    std::string title_;
    bool namesAccounts_ = false;
    // One icon for each symbol the rows show, made when first drawn; its colour is taken at paint time.
    mutable std::map<std::string_view, QIcon> icons_;
};

} // namespace velmorin
