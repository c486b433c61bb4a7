/*
 * Shows either a closed notice or the admin panel in one stack, following the connection's state
 * and whether the user is an operator. `follow` builds the panel or takes it down, while `pane_`
 * and `memberToShow_` outlast it, so a new panel opens where the last one stood. With the panel
 * up, a choice of pane runs through the sidebar's selection signal to `showDetail`, which replaces
 * the detail only when what it shows has changed.
 */
#include "app/admin/admin_window.hpp"

#include "app/admin/admin_panes.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin {

AdminWindow::AdminWindow(AdminModels models, QWidget* parent) : QWidget(parent), models_(models) {
    setObjectName("adminWindow");
    setWindowTitle(QStringLiteral("Velmorin Admin"));
    LeastSize::atLeast(*this, {820, 520});
    stack_ = new QStackedLayout(this);

    closed_ = new QWidget;
    closed_->setObjectName("closed");
    auto* column = new QVBoxLayout(closed_);
    // One part of the spare height goes above and two below: of 300 spare pixels, 100 sit over the
    // symbol.
    column->addStretch(1);
    closedSymbol_ = new QLabel;
    closedSymbol_->setObjectName("closedSymbol");
    closedSymbol_->setAlignment(Qt::AlignCenter);
    column->addWidget(closedSymbol_);
    closedTitle_ = new QLabel;
    closedTitle_->setObjectName("closedTitle");
    QFont big = closedTitle_->font();
    big = TextStyles::scaled(big, 1.4);
    big.setBold(true);
    closedTitle_->setFont(big);
    closedTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(closedTitle_);
    closedText_ = new QLabel;
    closedText_->setObjectName("closedText");
    PlainByDefault::allowRichText(*closedText_);
    closedText_->setWordWrap(true);
    closedText_->setAlignment(Qt::AlignCenter);
    closedText_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(closedText_);
    column->addStretch(2);
    stack_->addWidget(closed_);

    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &AdminWindow::follow);
    connect(&models_.operators, &Operators::isOperatorChanged, this, &AdminWindow::follow);
    // The signals tell only of later changes, so the state at the start is read here.
    follow();
}

AdminWindow::~AdminWindow() = default;

// Safe to call repeatedly: an open panel is left as it is while the gate stays at `panel`, and at
// any other gate the notice's words are set again, so they follow a change between closed gates.
void AdminWindow::follow() {
    const auto gate = AdminWindowRules::gate(models_.connection.state(), models_.operators.isOperator());
    if (gate == AdminWindowRules::Gate::panel) {
        if (!panel_) {
            openPanel();
        }
        return;
    }
    const AdminWindowRules::Closed closed = AdminWindowRules::closed(gate);
    PaletteRules::symbol(*closedSymbol_, closed.symbol, 48, QPalette::PlaceholderText);
    closedTitle_->setText(closed.title);
    closedText_->setText(closed.description);
    stack_->setCurrentWidget(closed_);
    if (panel_) {
        // The pane goes with everything it held; it loads afresh when the panel comes back.
        panel_->hide();
        panel_->deleteLater();
        // Deletion waits for the event loop, so the pointers are cleared now: `select` and
        // `showDetail` take a null `sidebar_` or `detailColumn_` to mean there is no panel.
        panel_ = nullptr;
        detail_ = nullptr;
        detailPane_.reset();
        detailMember_.reset();
        sidebar_ = nullptr;
        detailColumn_ = nullptr;
    }
}

void AdminWindow::openPanel() {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("panel");
    splitter->setChildrenCollapsible(false);
    sidebar_ = new QListWidget;
    sidebar_->setObjectName("sidebar");
    FaceSizes::windowColumn(*sidebar_, 150);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const AdminPaneRow& row : AdminPanes::rows()) {
        // In the accent colour; the selected row draws it in the highlight's text colour.
        auto* item = new QListWidgetItem(Symbols::icon(row.symbol, QPalette::Highlight), qs(row.title));
        item->setData(Qt::UserRole, static_cast<int>(row.pane));
        sidebar_->addItem(item);
    }
    splitter->addWidget(sidebar_);
    auto* detailHost = new QWidget;
    detailColumn_ = new QVBoxLayout(detailHost);
    detailColumn_->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(detailHost);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 810});
    panel_ = splitter;
    stack_->addWidget(splitter);
    stack_->setCurrentWidget(splitter);

    if (pane_) {
        // Items were added in the order of `rows()`, so an index there is also the sidebar's row.
        sidebar_->setCurrentRow(
            static_cast<int>(std::find_if(AdminPanes::rows().begin(), AdminPanes::rows().end(),
                                          [&](const AdminPaneRow& row) { return row.pane == *pane_; }) -
                             AdminPanes::rows().begin()));
    }
    // Connected only after the remembered row is set, so restoring it does not run the handler;
    // the call below makes the first detail, even with no pane chosen.
    connect(sidebar_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = sidebar_->selectedItems();
        pane_ = chosen.isEmpty()
                    ? std::nullopt
                    : std::optional(static_cast<AdminPane>(chosen.front()->data(Qt::UserRole).toInt()));
        showDetail();
    });
    showDetail();
}

// Without a panel the choice is only stored, for `openPanel` to apply. With one, `pane_` is left
// to the selection handler, which keeps it in step with the sidebar.
void AdminWindow::select(std::optional<AdminPane> pane) {
    if (sidebar_ == nullptr) {
        pane_ = pane;
        return;
    }
    if (!pane) {
        sidebar_->clearSelection();
        return;
    }
    for (int index = 0; index < sidebar_->count(); ++index) {
        if (static_cast<AdminPane>(sidebar_->item(index)->data(Qt::UserRole).toInt()) == *pane) {
            sidebar_->setCurrentRow(index);
            // `clearSelection` leaves the current row in place, so being current does not by
            // itself mean being selected.
            sidebar_->item(index)->setSelected(true);
        }
    }
}

// The member is stored first because `select` can run `showDetail` before it returns. If Members
// is already selected, no signal comes, and the last call does the work: going from member "a" to
// "b", it finds the two differ and makes the pane anew. Otherwise it finds nothing left to do.
void AdminWindow::showMember(const std::string& member) {
    memberToShow_ = member;
    select(AdminPane::members);
    showDetail();
}

void AdminWindow::showDetail() {
    if (detailColumn_ == nullptr) {
        return;
    }
    const AdminPane shown = AdminWindowRules::shown(pane_);
    // The Members pane is made anew for every new member asked for.
    const bool same =
        detail_ && detailPane_ == shown && (shown != AdminPane::members || detailMember_ == memberToShow_);
    if (same) {
        return;
    }
    if (detail_) {
        detail_->hide();
        // The old detail may be the caller, through the `showMember` it was given, so it must live
        // until that call has returned.
        detail_->deleteLater();
    }
    AdminPaneContext context{.models = models_,
                             .showMember = [this](const std::string& member) { showMember(member); },
                             .initialSearch = memberToShow_.value_or("")};
    QWidget* made = AdminPanes::row(shown).make(context);
    made->setParent(nullptr);
    detailColumn_->addWidget(made);
    // These three are what the next call compares against, so they have to change together.
    detail_ = made;
    detailPane_ = shown;
    detailMember_ = memberToShow_;
}

} // namespace velmorin
