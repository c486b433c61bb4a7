/*
 * Builds a two-column splitter and returns pointers to the pieces a pane goes on to drive. The
 * list and its empty state are pages of one stack, the nothing-chosen state and the detail's
 * scroll area pages of the other. Each stack is left on the first page added, so turning pages is
 * up to the caller.
 */
#include "app/admin/admin_split.hpp"

#include "app/admin/members_pane_list.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"

#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin::AdminSplit {

Parts make(const Shape& shape, QWidget* aboveList, QListView& list,
           const std::function<void(QWidget*)>& setBody) {
    Parts parts{};
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    setBody(split);

    auto* listColumn = new QWidget;
    FaceSizes::windowColumn(*listColumn, shape.listWidth);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(8, 8, 8, 8);
    padded->addWidget(aboveList);
    listLayout->addLayout(padded);
    // In its column before its pages go in: a stack of no widget shows its first page as a window.
    parts.listStack = new QStackedLayout;
    listLayout->addLayout(parts.listStack, 1);
    // The list becomes a child of the column here and is deleted with it, so the reference must be
    // to a list made with `new`.
    parts.listStack->addWidget(&list);
    parts.empty = wrappingEmptyState();
    parts.empty->setObjectName(QString::fromLatin1(shape.empty));
    parts.listStack->addWidget(parts.empty);
    split->addWidget(listColumn);

    auto* detailColumn = new QWidget;
    parts.detailStack = new QStackedLayout(detailColumn);
    parts.nothingChosen = new EmptyState;
    parts.nothingChosen->setObjectName("noSelection");
    parts.nothingChosen->show(shape.nothingChosen.symbol, shape.nothingChosen.title, {});
    parts.detailStack->addWidget(parts.nothingChosen);
    parts.scroll = new QScrollArea;
    parts.scroll->setObjectName("detailScroll");
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setVerticalScrollBarPolicy(shape.detailScrollBar);
    LeastSize::widthOfContents(*parts.scroll);
    parts.detailStack->addWidget(parts.scroll);
    // Its own least width as a floor under what the chosen row's detail needs.
    LeastSize::atLeast(*detailColumn, {shape.detailWidth, 0});
    split->addWidget(detailColumn);
    split->setStretchFactor(1, 1);
    // Shares, not exact widths: 300 and 700 in a splitter 500 wide come to about 150 and 350, as
    // far as the least widths allow.
    split->setSizes({shape.listShare, shape.detailShare});
    return parts;
}

} // namespace velmorin::AdminSplit
