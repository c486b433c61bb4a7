#include "app/buddylist/buddy_list_toolbar.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/badged_tool_button.hpp"
#include "app/frame/tour_card.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolButton>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace velmorin {
namespace {

constexpr int symbolSize = 16;

QToolButton* makeButton(const ToolbarItem& item) {
    // Any control may carry a count (the admin button's); one without shows none.
    auto* button = new BadgedToolButton;
    button->setAutoRaise(true);
    // No face of its own: its "+" lies on the window's surface, a skin's paper in a dark look too.
    SkinDressing::flatInk(*button, SkinSurfaceKind::window);
    if (!item.face.empty()) {
        QFont font = button->font();
        font.setPixelSize(14);
        button->setFont(font);
    } else {
        // On the skin's window the skin's ink, or a colour that reads there; without a skin the button
        // text colour of whatever palette it is drawn in. Taken as drawn: a new look needs no rebuild.
        button->setIcon(Symbols::icon(item.symbol, [](const QPalette& palette) {
            return SkinDressing::inkOn(SkinSurfaceKind::window, palette, palette.currentColorGroup(),
                                       QPalette::ButtonText);
        }));
        button->setIconSize(QSize(symbolSize, symbolSize));
    }
    return button;
}

// What a control can't change in place: its kind, its symbol, whether it wears a face, has a menu or
// stands for a tour target.
std::vector<std::string> shapeOf(const std::vector<ToolbarItem>& items) {
    std::vector<std::string> shape;
    shape.reserve(items.size());
    for (const ToolbarItem& item : items) {
        shape.push_back(fmt::format("{}/{}/{}{}{}", static_cast<int>(item.kind), item.symbol,
                                    item.face.empty() ? 0 : 1, item.menu.empty() ? 0 : 1,
                                    item.anchor ? 1 : 0));
    }
    return shape;
}

std::vector<std::string> addMenuTitles(const ToolbarFacts& facts) {
    std::vector<std::string> titles;
    for (const MenuItem& item : ToolbarRules::addMenu(facts)) {
        titles.push_back(item.title.sent());
    }
    return titles;
}

} // namespace

BuddyListToolbar::BuddyListToolbar(PerformCommand perform, QWidget* parent)
    : QWidget(parent), perform_(std::move(perform)), variants_(new QStackedLayout(this)) {
    setObjectName("toolbar");
    variants_->setContentsMargins(margin, margin, margin, margin);
    SkinDressing::controlInk(*this, SkinSurfaceKind::window);
    // A skin's ink is fixed into the symbols: a new look draws them again.
    connect(&LookSource::shared(), &LookSource::changed, this, [this] {
        if (facts_) {
            build(*facts_);
        }
    });
}

QWidget* BuddyListToolbar::makeVariant(const ToolbarFacts& facts, std::size_t variant) {
    // Made inside the toolbar, so that its symbols take the toolbar's ink.
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(variantLooks[variant].spacing);
    const std::vector<ToolbarItem> items = ToolbarRules::items(facts, variantLooks[variant].appsAsMenu);
    shapes_.push_back(shapeOf(items));
    std::vector<Shown>& shown = shown_.emplace_back();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const ToolbarItem& item = items[index];
        Shown& control = shown.emplace_back(Shown{.kind = item.kind});
        switch (item.kind) {
        case ToolbarItem::Kind::space:
            layout->addStretch(1);
            continue;
        case ToolbarItem::Kind::lock: {
            auto* lock = new QLabel;
            PaletteRules::picture(*lock, [lock, name = std::string(item.symbol),
                                          encrypted = facts.isEncrypted](const QPalette& palette) {
                // Drawn straight on the window's surface: a skin's paper decides, in a dark look too.
                QPalette onSurface = palette;
                if (const auto ground = skinGround(SkinSurfaceKind::window)) {
                    onSurface.setColor(QPalette::Window, *ground);
                }
                const QColor color = encrypted
                                         ? SkinDressing::inkOn(SkinSurfaceKind::window, palette,
                                                               QPalette::Active, QPalette::PlaceholderText)
                                         : Theme::orange(onSurface);
                return Symbols::pixmap(name, 14, color, lock->devicePixelRatioF());
            });
            control.widget = lock;
            break;
        }
        case ToolbarItem::Kind::addControl:
        case ToolbarItem::Kind::appMenu:
        case ToolbarItem::Kind::admin:
        case ToolbarItem::Kind::appButton:
        case ToolbarItem::Kind::button:
        case ToolbarItem::Kind::signOff: {
            QToolButton* button = makeButton(item);
            connect(button, &QToolButton::clicked, this, [this, variant, index] {
                // Copied first: what it asks for may take the toolbar down.
                const std::optional<BuddyListCommand> command =
                    index < shown_[variant].size() ? shown_[variant][index].command : std::nullopt;
                if (command) {
                    perform_(*command);
                }
            });
            if (!item.menu.empty()) {
                button->setMenu(new QMenu(button));
                // A plain click adds a buddy; pressing and holding opens the menu.
                button->setPopupMode(item.kind == ToolbarItem::Kind::addControl ? QToolButton::DelayedPopup
                                                                                : QToolButton::InstantPopup);
                AppStyle::withoutMenuArrow(*button);
            }
            control.widget = button;
            break;
        }
        }
        layout->addWidget(control.widget);
        if (item.anchor) {
            // Beside its control in the row, so it goes with the row.
            control.highlight = new TourHighlight(control.widget, *item.anchor);
        }
        refresh(control, item);
    }
    return row;
}

void BuddyListToolbar::refresh(Shown& shown, const ToolbarItem& item) {
    if (!shown.widget) {
        return;
    }
    shown.widget->setObjectName(qs(item.objectName));
    shown.widget->setToolTip(OutsideText::shownSentence(item.tooltip));
    shown.widget->setAccessibleName(OutsideText::shownSentence(item.tooltip));
    shown.command = item.command;
    if (shown.highlight && item.anchor && shown.highlight->id() != *item.anchor) {
        shown.highlight->setId(*item.anchor);
    }
    auto* button = qobject_cast<QToolButton*>(shown.widget.data());
    if (button == nullptr) {
        return;
    }
    if (!item.face.empty()) {
        button->setText(PlainText::command(item.face));
    }
    if (QMenu* menu = button->menu()) {
        menu->clear();
        fill(*menu, item.menu, perform_);
    }
    if (auto* counted = qobject_cast<BadgedToolButton*>(button)) {
        counted->setBadge(qs(item.badge));
    }
}

void BuddyListToolbar::show(const ToolbarFacts& facts) {
    // Most of what the window says may have changed (a new group, another app) leaves the toolbar as it
    // is. An outside connection is named by what it says now, so the add menu's titles are compared too.
    if (facts_ == facts && addMenuTitles(facts) == shownAddMenu_) {
        return;
    }
    bool sameShape = shapes_.size() == std::size(variantLooks);
    for (std::size_t variant = 0; sameShape && variant < shapes_.size(); ++variant) {
        sameShape = shapeOf(ToolbarRules::items(facts, variantLooks[variant].appsAsMenu)) == shapes_[variant];
    }
    if (sameShape) {
        update(facts);
    } else {
        build(facts);
    }
}

void BuddyListToolbar::update(const ToolbarFacts& facts) {
    facts_ = facts;
    shownAddMenu_ = addMenuTitles(facts);
    for (std::size_t variant = 0; variant < shown_.size(); ++variant) {
        const std::vector<ToolbarItem> items = ToolbarRules::items(facts, variantLooks[variant].appsAsMenu);
        for (std::size_t index = 0; index < items.size(); ++index) {
            refresh(shown_[variant][index], items[index]);
        }
    }
    fitMargins();
    choose();
    followTour(target_);
}

void BuddyListToolbar::fitMargins() {
    // A count hangs past its button's face into the room above and below the row, which the toolbar's
    // margins give up for it: the faces stay where they were and the toolbar keeps its height.
    int reach = 0;
    for (const BadgedToolButton* button : findChildren<BadgedToolButton*>()) {
        reach = std::max(reach, button->badgeRoom().top());
    }
    const int vertical = std::max(0, margin - reach);
    variants_->setContentsMargins(margin, vertical, margin, vertical);
}

void BuddyListToolbar::build(const ToolbarFacts& facts) {
    facts_ = facts;
    shownAddMenu_ = addMenuTitles(facts);
    while (QLayoutItem* item = variants_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    shown_.clear();
    shapes_.clear();
    for (std::size_t variant = 0; variant < std::size(variantLooks); ++variant) {
        variants_->addWidget(makeVariant(facts, variant));
    }
    fitMargins();
    choose();
    followTour(target_);
}

void BuddyListToolbar::followTour(const std::optional<std::string>& target) {
    target_ = target;
    for (const std::vector<Shown>& variant : shown_) {
        for (const Shown& control : variant) {
            if (control.highlight) {
                control.highlight->follow(target);
            }
        }
    }
}
int BuddyListToolbar::variant() const {
    return variants_->currentIndex();
}

QWidget* BuddyListToolbar::current() const {
    return variants_->currentWidget();
}

void BuddyListToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
}

void BuddyListToolbar::choose() {
    const int available = width() - 2 * margin;
    int chosen = variants_->count() - 1;
    for (int i = 0; i < variants_->count(); ++i) {
        if (variants_->widget(i)->sizeHint().width() <= available) {
            chosen = i;
            break;
        }
    }
    if (chosen >= 0) {
        variants_->setCurrentIndex(chosen);
    }
}

} // namespace velmorin
