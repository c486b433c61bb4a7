#pragma once
// The lists of the Members and Reports panes: a model that only counts rows and asks its pane for a
// row's look, and a delegate that draws the look: a leading emoji, then lines of pieces in their
// weight, size and colour, each piece flowing onto the next line when it does not fit and a long
// unbroken name wrapping anywhere.
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include <QAbstractListModel>
#include <QColor>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QListView;
class QScrollArea;

namespace velmorin {

class EmptyState;

struct RowPiece {
    enum class Size { body, caption, smallCaption };
    QString text;
    // The app's words with outside text among them, shown in place of the text: each outside piece is
    // cut on its own, so that the words show.
    std::optional<Sentence> sentence;
    Size size = Size::body;
    bool semibold = false;
    // The secondary style when absent and `secondary` is set, else the text colour.
    std::optional<QColor> color;
    bool secondary = false;
};

struct RowLook {
    QString lead;
    std::vector<std::vector<RowPiece>> lines;
    // Stands at the right of the first line.
    std::optional<RowPiece> trailing;
    int lineSpacing = 1;
};

class AdminRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Look = std::function<RowLook(int row)>;
    explicit AdminRowsModel(Look look, QObject* parent = nullptr);

    // The pane's list was replaced: every row is drawn afresh.
    void reset(int count);
    // The row's look as it is drawn: the lead's first character and every piece shown as outside text on one
    // line, so that a name or a report's words can't hide, turn or break the row. The row's text keeps them
    // as sent.
    RowLook look(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Look look_;
    int count_ = 0;
};

class AdminRowsDelegate : public OutsideTextItems {
    Q_OBJECT

public:
    using OutsideTextItems::OutsideTextItems;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A single-selection list over the model with the delegate.
QListView* adminRowsView(AdminRowsModel& model, QWidget* parent = nullptr);

// Makes the row current and selected, or clears the selection when there is none.
void showCurrentRow(QListView& list, std::optional<std::size_t> row);
// Puts a detail newly made in the scroll area in place of the one before; none only removes it.
void putDetail(QScrollArea& scroll, QWidget* made);

// The widget's empty state with a title that wraps instead of widening the list.
EmptyState* wrappingEmptyState();

} // namespace velmorin
