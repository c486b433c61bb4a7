#pragma once
// The days of one conversation as the chat-log browser lists them: each day file's date, with a lock for
// a sealed one. Rows are made only as the list draws them, so a conversation with any number of days is
// listed at once; each day is kept as its file's name alone, each folder once.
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
    // their rows name the accounts their lines are with (ChatLogsRules::namesAccounts). With `in`, each
    // day is in the folder of that place among `alsoIn` after `folder` (0 for `folder` itself), and in
    // those `inAlso` gives for its row as well.
    void setDays(std::string folder, std::vector<std::string> names, std::string title = {},
                 bool namesAccounts = false, std::vector<std::string> alsoIn = {},
                 std::vector<std::size_t> in = {},
                 std::map<std::size_t, std::vector<std::size_t>> inAlso = {});
    const std::vector<std::string>& days() const { return days_; }
    // The path of the day file in that row, and the paths of every file of that day, that one first.
    std::string path(std::size_t row) const;
    std::vector<std::string> paths(std::size_t row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> folders_;
    std::vector<std::string> days_;
    std::vector<std::size_t> in_;
    std::map<std::size_t, std::vector<std::size_t>> inAlso_;
    std::string title_;
    bool namesAccounts_ = false;
    // One icon for each symbol the rows show, made when first drawn; its colour is taken at paint time.
    mutable std::map<std::string_view, QIcon> icons_;
};

} // namespace velmorin
