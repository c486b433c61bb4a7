#include "app/buddylist/buddy_list_toolbar.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/frame/tour_card.hpp"
#include "app/widgets/palette_rules.hpp"
#include "app/widgets/plain_text.hpp"
#include "app/widgets/symbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>

namespace velmorin {
namespace {

constexpr int symbolSize = 16;

QToolButton* makeButton(const ToolbarItem& item, QWidget* owner, const PerformCommand& perform) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromStdString(item.objectName));
    button->setAutoRaise(true);
    // No face of its own: its "+" lies on the window's surface, a skin's paper in a dark look too.
    SkinDressing::flatInk(*button, SkinSurfaceKind::window);
    button->setToolTip(QString::fromStdString(item.tooltip));
    button->setAccessibleName(QString::fromStdString(item.tooltip));
    if (!item.face.empty()) {
        button->setText(PlainText::command(item.face));
        QFont font = button->font();
        font.setPixelSize(14);
        button->setFont(font);
    } else {
        // On the skin's window the skin's ink, or a colour that reads there; without a skin the button
        // text colour of whatever palette it is drawn in. Taken as drawn: a new look needs no rebuild.
        button->setIcon(Symbols::icon(item.symbol, [](const QPalette& palette) {
            return SkinDressing::inkOn(SkinSurfaceKind::window, palette, palette.currentColorGroup(), QPalette::ButtonText);
        }));
        button->setIconSize(QSize(symbolSize, symbolSize));
    }
    if (item.command) {
        QObject::connect(button, &QToolButton::clicked, owner, [perform, command = *item.command] { perform(command); });
    }
    return button;
}

// The admin count on the button's top-trailing corner; clicks pass through it to the button.
void addBadge(QToolButton* button, const std::string& text) {
    auto* badge = new QLabel(QString::fromStdString(text), button);
    badge->setObjectName("adminBadge");
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = badge->font();
    font.setPixelSize(9);
    font.setBold(true);
    badge->setFont(font);
    // White on the theme's red for light grounds, where white reads, in either mode.
    badge->setContentsMargins(3, 1, 3, 1);
    PaletteRules::ink(*badge, [](const QPalette&) { return QColor(Qt::white); });
    PaletteRules::rounded(*badge, 6, [](const QPalette&) { return Theme::destructive(QPalette(Qt::white)); });
    badge->adjustSize();
    badge->move(button->sizeHint().width() - badge->width() + 7, -2);
    badge->raise();
}

std::vector<std::string> addMenuTitles(const ToolbarFacts& facts) {
    std::vector<std::string> titles;
    for (const MenuItem& item : ToolbarRules::addMenu(facts)) {
        titles.push_back(item.title);
    }
    return titles;
}

} // namespace

BuddyListToolbar::BuddyListToolbar(PerformCommand perform, QWidget* parent)
    : QWidget(parent), perform_(std::move(perform)), variants_(new QStackedLayout(this)) {
    setObjectName("toolbar");
    variants_->setContentsMargins(8, 8, 8, 8);
    SkinDressing::controlInk(*this, SkinSurfaceKind::window);
    // A skin's ink is fixed into the symbols: a new look draws them again.
    connect(&LookSource::shared(), &LookSource::changed, this, [this] {
        if (facts_) {
            build(*facts_);
        }
    });
}

QWidget* BuddyListToolbar::makeVariant(const ToolbarFacts& facts, bool appsAsMenu, int spacing) {
    // Made inside the toolbar, so that its symbols take the toolbar's ink.
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const ToolbarItem& item : ToolbarRules::items(facts, appsAsMenu)) {
        switch (item.kind) {
        case ToolbarItem::Kind::space:
            layout->addStretch(1);
            continue;
        case ToolbarItem::Kind::lock: {
            auto* lock = new QLabel;
            lock->setObjectName("lock");
            PaletteRules::picture(*lock, [lock, name = std::string(item.symbol), encrypted = facts.isEncrypted](const QPalette& palette) {
                // Drawn straight on the window's surface: a skin's paper decides, in a dark look too.
                QPalette onSurface = palette;
                if (const auto ground = skinGround(SkinSurfaceKind::window)) {
                    onSurface.setColor(QPalette::Window, *ground);
                }
                const QColor color = encrypted ? SkinDressing::inkOn(SkinSurfaceKind::window, palette, QPalette::Active,
                                                                     QPalette::PlaceholderText)
                                               : Theme::orange(onSurface);
                return Symbols::pixmap(name, 14, color, lock->devicePixelRatioF());
            });
            lock->setToolTip(QString::fromStdString(item.tooltip));
            lock->setAccessibleName(QString::fromStdString(item.tooltip));
            layout->addWidget(lock);
            continue;
        }
        case ToolbarItem::Kind::addControl:
        case ToolbarItem::Kind::appMenu:
        case ToolbarItem::Kind::admin:
        case ToolbarItem::Kind::appButton:
        case ToolbarItem::Kind::button:
        case ToolbarItem::Kind::signOff:
            break;
        }
        QToolButton* button = makeButton(item, row, perform_);
        if (!item.menu.empty()) {
            auto* menu = new QMenu(button);
            fill(*menu, item.menu, perform_);
            button->setMenu(menu);
            // A plain click adds a buddy; pressing and holding opens the menu.
            button->setPopupMode(item.kind == ToolbarItem::Kind::addControl ? QToolButton::DelayedPopup
                                                                           : QToolButton::InstantPopup);
            AppStyle::withoutMenuArrow(*button);
        }
        if (!item.badge.empty()) {
            addBadge(button, item.badge);
        }
        layout->addWidget(button);
        if (item.anchor) {
            highlights_.emplace_back(new TourHighlight(button, *item.anchor));
        }
    }
    return row;
}

void BuddyListToolbar::show(const ToolbarFacts& facts) {
    // Most of what the window says may have changed (a new group, another app) leaves the toolbar as it
    // is: its controls are made again only when what they show changed. An outside connection is named
    // by what it says now, so the add menu's titles are compared too.
    if (facts_ == facts && addMenuTitles(facts) == shownAddMenu_) {
        return;
    }
    // A new count of what waits for the operators changes the admin control alone.
    if (facts_ && addMenuTitles(facts) == shownAddMenu_) {
        ToolbarFacts waitingApart = *facts_;
        waitingApart.adminWaiting = facts.adminWaiting;
        if (waitingApart == facts) {
            facts_ = facts;
            showWaiting(facts);
            return;
        }
    }
    build(facts);
}

void BuddyListToolbar::showWaiting(const ToolbarFacts& facts) {
    const std::vector<ToolbarItem> items = ToolbarRules::items(facts, false);
    const auto admin = std::find_if(items.begin(), items.end(),
                                    [](const ToolbarItem& item) { return item.kind == ToolbarItem::Kind::admin; });
    if (admin == items.end()) {
        return;
    }
    for (int index = 0; index < variants_->count(); ++index) {
        auto* button = variants_->widget(index)->findChild<QToolButton*>(QString::fromStdString(admin->objectName));
        if (button == nullptr) {
            continue;
        }
        button->setToolTip(QString::fromStdString(admin->tooltip));
        button->setAccessibleName(QString::fromStdString(admin->tooltip));
        delete button->findChild<QLabel*>(QStringLiteral("adminBadge"));
        if (!admin->badge.empty()) {
            addBadge(button, admin->badge);
        }
    }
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
    for (const QPointer<TourHighlight>& highlight : highlights_) {
        if (highlight) {
            highlight->deleteLater();
        }
    }
    highlights_.clear();
    variants_->addWidget(makeVariant(facts, false, 10));
    variants_->addWidget(makeVariant(facts, true, 10));
    variants_->addWidget(makeVariant(facts, true, 6));
    choose();
    followTour(target_);
}

void BuddyListToolbar::followTour(const std::optional<std::string>& target) {
    target_ = target;
    for (const QPointer<TourHighlight>& highlight : highlights_) {
        if (highlight) {
            highlight->follow(target);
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
    const int available = width() - 16;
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
