/*
 * Shows one outside account's block in one of two shapes: a problem line that a left click clears,
 * or a header with a status row or an "Add a Buddy…" link under it. The constructor picks the
 * shape from the block's kind and then calls show, which fills in the texts; later calls of show
 * update the same widgets. Widgets of the other shape stay null, and show and the mouse handlers
 * tell the shapes apart by that. connection_ is a guarded pointer, tested before each use because
 * the account can go while the view stands.
 */
#include "app/outside/network_block_view.hpp"

#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/outside/network_badge.hpp"
#include "app/outside/network_status_row.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/outside/networks.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

namespace {

// The words are part of the key, so two kinds must not share one. There is no default case, which
// lets a compiler point out a kind added later; the empty string serves only a value outside the
// enum.
const char* kindWord(NetworkSections::Block::Kind kind) {
    switch (kind) {
    case NetworkSections::Block::Kind::state:
        return "state";
    case NetworkSections::Block::Kind::addBuddy:
        return "addBuddy";
    case NetworkSections::Block::Kind::problem:
        return "problem";
    }
    return "";
}

} // namespace

// block_ is set before the body runs, because makeHeader reads its badge from it and show compares
// against it. The block has to come with a connection, which the status row takes by reference.
NetworkBlockView::NetworkBlockView(Networks& networks, const NetworkSections::Block& block, AddBuddy addBuddy,
                                   QWidget* parent)
    : QWidget(parent), networks_(networks), block_(block), addBuddy_(std::move(addBuddy)),
      connection_(block.connection) {
    setObjectName(QStringLiteral("networkBlock"));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 3, 8, 3);
    column->setSpacing(2);
    using Kind = NetworkSections::Block::Kind;
    if (block.kind == Kind::problem) {
        // The network's words as they are: plain, wrapped where a long unbroken one needs it.
        problem_ = new WrappingLabel;
        problem_->setObjectName(QStringLiteral("networkProblem"));
        problem_->setTextFormat(Qt::PlainText);
        problem_->setWordWrap(true);
        TextStyles::give(*problem_, TextRole::caption2);
        // Its own ink, over the list's dressing, in the orange that reads on this ground.
        PaletteRules::ink(*problem_, &Theme::orange);
        problem_->setCursor(Qt::PointingHandCursor);
        // Clicks reach the block, which clears the problem.
        problem_->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(problem_);
        // Returning here leaves name_ and badge_ null, so show touches only the problem line.
        show(block);
        return;
    }
    column->addWidget(makeHeader());
    if (block.kind == Kind::state) {
        column->addWidget(new NetworkStatusRow(networks_, *block.connection));
    } else {
        auto* link = new QPushButton(QStringLiteral("Add a Buddy…"));
        link->setObjectName(QStringLiteral("addABuddy"));
        link->setFlat(true);
        TextStyles::give(*link, TextRole::caption);
        PaletteRules::linkText(*link);
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
        link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The connection is tested at the click, not when the link is made, and an empty addBuddy
        // leaves the link without effect.
        connect(link, &QPushButton::clicked, this, [this] {
            if (connection_ != nullptr && addBuddy_) {
                addBuddy_(*connection_);
            }
        });
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    // The header's name is still empty at this point; this call writes it.
    show(block);
}

// Starts with one null character, made by the string constructor because a literal starting with
// one would convert to an empty string. A state block's key goes on with "network:state:" and the
// account's id in upper case without braces. The block's connection must not be null.
std::string NetworkBlockView::key(const NetworkSections::Block& block) {
    return std::string(1, '\0') + "network:" + kindWord(block.kind) + ":" +
           block.connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// Sets name_ and badge_ and returns a header without a parent, which the column adopts.
QWidget* NetworkBlockView::makeHeader() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("networkHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    name_ = new WrappingLabel;
    name_->setObjectName(QStringLiteral("accountName"));
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    // A section's heading: given again in each look, as the list's own headings are, in the ink
    // that reads on the list's paper (a skin's, which stays light in a dark desktop).
    TextStyles::give(*name_, TextRole::caption, [](QFont& font) { font.setBold(true); });
    PaletteRules::ink(*name_, [](const QPalette& around) {
        return SkinDressing::inkOn(SkinSurfaceKind::buddyList, around, QPalette::Active,
                                   QPalette::WindowText);
    });
    row->addWidget(name_, 0, Qt::AlignVCenter);
    // Taken from block_, so the show call that ends the constructor finds the same name and keeps
    // this badge.
    badge_ = new NetworkBadge(qs(block_.badge));
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
        auto* menu = new QMenu(this);
        // Each request builds a new menu that deletes itself on closing, so its entries fit the
        // account's state when it opens.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fill(*menu, headerMenu());
        PopupPlacement::popUp(*menu, *header, at);
    });
    return header;
}

// False leaves the view exactly as it was, since the test comes before any change. The caller then
// needs a new view, because the widgets were chosen for one account and kind in the constructor.
bool NetworkBlockView::show(const NetworkSections::Block& block) {
    if (block.connection != block_.connection || block.kind != block_.kind) {
        return false;
    }
    block_ = block;
    if (problem_ != nullptr) {
        FailureLine::show(*problem_, block.problem, FailureLine::Visibility::kept);
        setToolTip(FailureLine::tip(block.problem));
    }
    if (name_ != nullptr) {
        PlainByDefault::setCutText(*name_, qs(block.text), OutsideText::Shape::line, OutsideText::lineBounds);
    }
    // A badge has no setter for its name, so a changed name means a new widget in the same place
    // of the row. The comparison keeps the standing one when show is called for another change.
    if (badge_ != nullptr && badge_->name() != qs(block.badge)) {
        auto* badge = new NetworkBadge(qs(block.badge));
        badge_->parentWidget()->layout()->replaceWidget(badge_, badge);
        // The old badge is out of the layout by now; its deletion waits for the event loop.
        badge_->deleteLater();
        badge_ = badge;
    }
    return true;
}

// Empty once the account is gone. Signing on and off goes by the id copied here, while adding a
// buddy needs the connection itself and tests it again, as the account may vanish while the menu
// is open.
std::vector<MenuItem> NetworkBlockView::headerMenu() {
    if (connection_ == nullptr) {
        return {};
    }
    const QUuid id = connection_->id();
    return NetworkSections::headerMenu(*connection_, {.addBuddy =
                                                          [this] {
                                                              if (connection_ != nullptr && addBuddy_) {
                                                                  addBuddy_(*connection_);
                                                              }
                                                          },
                                                      .signOn = [this, id] { networks_.signOn(id); },
                                                      .signOff = [this, id] { networks_.signOff(id); }});
}

// The block keeps its clicks: the list beneath would take them for a section's collapse.
void NetworkBlockView::mousePressEvent(QMouseEvent* event) {
    // Accepting the press also makes Qt send the matching release here, and a problem block acts
    // on that release.
    event->accept();
}

void NetworkBlockView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void NetworkBlockView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Blocks with a header have no problem_, so a click on them ends here without effect. Clearing
    // changes the account's state only; this view is not altered here.
    if (problem_ != nullptr && event->button() == Qt::LeftButton && connection_ != nullptr) {
        connection_->clearProblem();
    }
}

} // namespace velmorin
