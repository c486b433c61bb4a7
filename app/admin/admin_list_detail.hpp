#pragma once
// The Pictures and Gallery panes' body: a list of rows on the left with an empty state over it, and
// beside it the chosen row's detail, or an empty state while nothing is chosen. The rows are widgets
// the pane makes; they take the list's width and wrap long names instead of widening it.
#include <QSplitter>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QListWidget;
class QStackedLayout;

namespace velmorin {

class EmptyState;

class AdminListDetail : public QSplitter {
    Q_OBJECT

public:
    struct Empty {
        QString name;
        std::string_view symbol;
        QString title;
        QString description;
    };
    AdminListDetail(const QString& listName, Empty emptyList, Empty nothingChosen, QWidget* parent = nullptr);

    struct Row {
        std::string id;
        QWidget* widget;
    };
    // Replaces the rows, selects the chosen one, and shows the empty state only when `showEmpty` holds.
    void fill(const std::vector<Row>& rows, const std::optional<std::string>& selection, bool showEmpty);
    // The new detail replaces the old one; none shows the nothing-chosen state.
    void showDetail(QWidget* detail);

signals:
    void chosen(const std::string& id);

private:
    QStackedLayout* listStack_;
    QListWidget* list_;
    EmptyState* emptyList_;
    QStackedLayout* right_;
    EmptyState* nothingChosen_;
    QWidget* detail_ = nullptr;
};

} // namespace velmorin
