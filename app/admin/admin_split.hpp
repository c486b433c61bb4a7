#pragma once
// The body of the Members and Reports panes: on the left what the pane puts above its list, the list
// and the list's empty state; beside it the chosen row's detail in a scroll area, or a nothing-chosen
// state. Each column keeps its least width in the look's face.
#include <QString>
#include <Qt>

#include <functional>
#include <string_view>

class QListView;
class QScrollArea;
class QStackedLayout;
class QWidget;

namespace velmorin {

class EmptyState;

namespace AdminSplit {

// What an empty state says.
struct Empty {
    std::string_view symbol;
    QString title;
};

struct Shape {
    int listWidth;
    // The name of the list's empty state.
    const char* empty;
    Empty nothingChosen;
    int detailWidth;
    // How the two columns share the pane at first.
    int listShare;
    int detailShare;
    Qt::ScrollBarPolicy detailScrollBar = Qt::ScrollBarAsNeeded;
};

struct Parts {
    QStackedLayout* listStack;
    EmptyState* empty;
    QStackedLayout* detailStack;
    EmptyState* nothingChosen;
    QScrollArea* scroll;
};

// Builds the split, handing it to `setBody` before its columns go in.
Parts make(const Shape& shape, QWidget* aboveList, QListView& list,
           const std::function<void(QWidget*)>& setBody);

} // namespace AdminSplit
} // namespace velmorin
