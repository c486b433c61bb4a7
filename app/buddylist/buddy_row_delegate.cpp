#include "app/buddylist/buddy_row_delegate.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_row_badges.hpp"
#include "app/buddylist/buddy_row_look.hpp"
#include "app/buddylist/word_elision.hpp"
#include "app/outside/network_buddy_row.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/layout/row_widgets.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace velmorin {
namespace {

constexpr int rowHeight = 26;
constexpr int twoLineHeight = 36;
constexpr int sectionHeight = 24;
constexpr int leading = 24;

// The list's own ground under its rows: a skin's paper, or the view's base.
QColor listGround(const QStyleOptionViewItem& option) {
    return skinGround(SkinSurfaceKind::buddyList).value_or(option.palette.color(QPalette::Base));
}

bool chosen(const QStyleOptionViewItem& option) {
    return (option.state & QStyle::State_Selected) != 0;
}

// A chosen row is filled as every list's is: the highlight made from the tint so that it stands out
// from the list at 3:1 and its text reads on it (made again here, on the buddy list's own ground, which a
// skin's paper may give). The row under the pointer is a faint tint of it.
Theme::Selection selectionOf(const QStyleOptionViewItem& option) {
    return Theme::selection(option.palette.color(QPalette::Highlight), listGround(option),
                            option.palette.color(QPalette::HighlightedText));
}

constexpr double hoverTint = 0.15;

// What a row's texts and status stand on, as a reader sees it: the skin's selection where it was
// painted, else the chosen row's highlight, else the list's own ground under the pointer's tint.
QColor rowGround(const QStyleOptionViewItem& option, bool skinSelection) {
    if (const auto selection = skinSelection ? skinGround(SkinSurfaceKind::selection) : std::nullopt) {
        return *selection;
    }
    if (chosen(option)) {
        return selectionOf(option).highlight;
    }
    const QColor under = listGround(option);
    if ((option.state & QStyle::State_MouseOver) == 0) {
        return under;
    }
    const QColor tint = option.palette.color(QPalette::Highlight);
    return ColorMath::mix(under, tint, hoverTint);
}

// The ink a row's texts start from: on a chosen row the highlight's own text, as every list's chosen
// row has it; else `plain`.
QColor rowInk(const QStyleOptionViewItem& option, bool skinSelection, const QColor& plain) {
    return chosen(option) && !skinSelection ? selectionOf(option).text : plain;
}

Theme::Presence presenceOf(const std::string& word) {
    if (word == "online") {
        return Theme::Presence::online;
    }
    if (word == "away") {
        return Theme::Presence::away;
    }
    return word == "idle" ? Theme::Presence::idle : Theme::Presence::offline;
}

QPixmap markPixmap(std::string_view symbol, const QColor& color, qreal ratio) {
    const QString key = QStringLiteral("buddyRowMark:%1:%2:%3").arg(qs(symbol)).arg(color.rgba()).arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = Symbols::pixmap(symbol, 12, color, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// The 12 × 12 place of a row's status, where a skin's status icon stands in for the dot.
QRectF statusBox(const QRect& row) {
    return {row.left() + 6.0, row.center().y() + 0.5 - 6, 12, 12};
}

QFont secondaryFont() {
    return TextStyles::font(TextRole::caption2);
}

// Where the activity's link sits in a row, for drawing and for clicks alike.
QRect linkRect(const QRect& row, const BuddyRowLook& look) {
    if (!look.actionTitle) {
        return {};
    }
    const QFontMetrics metrics(secondaryFont());
    const int textLeft = row.left() + leading + 24;
    const int shownWidth = metrics.horizontalAdvance(qs(look.secondary));
    const int width = metrics.horizontalAdvance(qs(*look.actionTitle));
    const int left = std::min(textLeft + shownWidth + 4, row.right() - width - 24);
    return {left, row.top() + row.height() / 2, width, row.height() / 2 - 2};
}

} // namespace

BuddyRowDelegate::BuddyRowDelegate(const BuddyListModel& model, HostCheck isHost, LinkHandler openLink,
                                   AvatarIconPainter* icons, QObject* parent)
    : OutsideTextItems(parent), model_(model), isHost_(std::move(isHost)), openLink_(std::move(openLink)),
      icons_(icons) {}

BuddyRowLook BuddyRowDelegate::lookOf(const Presence& buddy) const {
    BuddyRowLook look = BuddyRowLook::of(buddy, isHost_ && isHost_(OutsideText::bytes(buddy.name)));
    look.waiting = waits_ && waits_(OutsideText::lowercasedKey(buddy.name));
    return look;
}

QSize BuddyRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (const ListSection* section = model_.section(index); section != nullptr) {
        // A section that a widget of its own shows (the group chats, an outside account's block) is as
        // tall as that widget needs at the list's width, as measured there.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (view != nullptr) {
            if (const QWidget* block = view->indexWidget(index)) {
                return {view->viewport()->width(), RowWidgets::height(*block)};
            }
        }
        return {option.rect.width(), sectionHeight};
    }
    const ListRow* row = model_.row(index);
    if (row != nullptr && row->presence() != nullptr &&
        BuddyRowLook::of(*row->presence(), false).secondaryKind != BuddyRowLook::Secondary::none) {
        return {option.rect.width(), twoLineHeight};
    }
    if (row != nullptr && row->outside() != nullptr && NetworkBuddyRow::twoLines(*row->outside())) {
        return {option.rect.width(), twoLineHeight};
    }
    return {option.rect.width(), rowHeight};
}

void BuddyRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (const ListSection* section = model_.section(index); section != nullptr) {
        // A section with a widget of its own is drawn by it.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!section->block && (view == nullptr || view->indexWidget(index) == nullptr)) {
            paintSection(*painter, option, index);
        }
    } else {
        paintRow(*painter, option, index);
    }
    painter->restore();
}

void BuddyRowDelegate::paintTint(QPainter& painter, const QStyleOptionViewItem& option) {
    if (chosen(option) || (option.state & QStyle::State_MouseOver) != 0) {
        painter.fillRect(option.rect, rowGround(option, false));
    }
}

void BuddyRowDelegate::paintSection(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const auto* view = qobject_cast<const QTreeView*>(option.widget);
    const bool expanded = view != nullptr && view->isExpanded(index);
    paintTint(painter, option);
    const QColor ground = rowGround(option, false);
    QStyleOption arrow;
    arrow.rect = QRect(option.rect.left() + 6, option.rect.top() + (option.rect.height() - 10) / 2, 10, 10);
    arrow.palette = option.palette;
    // A faded list's arrow fades as its heading does, still reading as a symbol.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        arrow.palette.setColor(role, PaletteRules::inkIn(option.widget,
                                                         rowInk(option, false, option.palette.color(role)),
                                                         ground, Theme::symbolContrast));
    }
    QApplication::style()->drawPrimitive(
        expanded ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow, &painter);
    QFont font = option.font;
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(PaletteRules::inkIn(option.widget,
                                       rowInk(option, false, option.palette.color(QPalette::WindowText)),
                                       ground, Theme::contrastFor(font)));
    const QRect place = option.rect.adjusted(20, 0, -6, 0);
    painter.drawText(
        place, Qt::AlignVCenter | Qt::AlignLeft,
        fitted(index.data(Qt::DisplayRole).toString(), QFontMetrics(font), place.width(), Qt::ElideMiddle));
}

void BuddyRowDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const ListRow* row = model_.row(index);
    if (row == nullptr) {
        return;
    }
    const Presence* presence = row->presence();
    // A skin's marker stands before the row's content: the content makes its room.
    const QRect rect =
        option.rect.adjusted(presence != nullptr ? skinMarks_.contentInset(option) : 0, 0, 0, 0);
    const std::string statusWord =
        presence != nullptr ? BuddyRowLook::of(*presence, false).statusWord : std::string();
    const SkinRowDress dress = presence != nullptr
                                   ? skinMarks_.paint(painter, option, index, statusWord, statusBox(rect))
                                   : SkinRowDress{};
    if (!dress.background) {
        paintTint(painter, option);
    }
    // A row's texts stand on the list's paper, which a skin keeps light in a dark desktop: the skin's
    // ink there (its row marks' own first), else the view's text; on a chosen row, the highlight's text.
    const QColor ink = rowInk(
        option, dress.background,
        SkinDressing::inkOn(SkinSurfaceKind::buddyList, option.palette, QPalette::Active, QPalette::Text));
    const QColor ground = rowGround(option, dress.background);
    // A chosen row's name stands on the tinted highlight, where a faded list's ink reads as drawn only
    // with the margin a chosen row's texts are given.
    const double nameContrast = chosen(option) ? Theme::smallTextContrast : Theme::bodyContrast;
    const QColor primary = PaletteRules::inkIn(option.widget, dress.ink.value_or(ink), ground, nameContrast);
    // Secondary lines and faded names read at 4.5:1 on the row, whatever its look, as drawn in the
    // small face of the lines too.
    const QColor secondary = PaletteRules::inkIn(
        option.widget,
        dress.ink.value_or(Theme::secondaryOn(ink, ground, 0.55, Theme::drawnContrastFor(secondaryFont()))),
        ground, Theme::drawnContrastFor(secondaryFont()));
    // While the list is faded, what else the row draws is faded over the same ground.
    const auto inkOf = [&option, &ground](const QColor& drawn, double minimum) {
        return PaletteRules::inkIn(option.widget, drawn, ground, minimum);
    };
    if (presence == nullptr) {
        NetworkBuddyRow::paint(painter, option, *row->outside(), leading,
                               {.primary = primary, .secondary = secondary, .ground = ground},
                               waits(*row->outside()));
        return;
    }
    const BuddyRowLook look = lookOf(*presence);
    // The row's own drawing, with the selection's text shadow under it while the surface shows.
    SkinRowMarks::paintShadowed(painter, dress, option.rect, [&](QPainter& painter) {
        // Status dot, then the avatar slot.
        if (!dress.statusIcon) {
            painter.setPen(Qt::NoPen);
            // A symbol on the row: 3:1 on its ground, selected or not.
            painter.setBrush(inkOf(Theme::presence(presenceOf(look.statusWord), option.palette, ground),
                                   Theme::symbolContrast));
            painter.drawEllipse(statusBox(rect).center(), 4, 4);
        }
        // A picture has no ink to fade: a faded list draws it fainter.
        painter.setOpacity(painter.opacity() * PaletteRules::pictureOpacityIn(option.widget));
        if (look.avatar == BuddyRowLook::Avatar::picture && icons_ != nullptr && presence->icon) {
            QFont emojiFont = option.font;
            emojiFont.setPixelSize(15);
            icons_->paint(painter, QRectF(rect.left() + leading - 2, rect.top(), 22, rect.height()),
                          Avatar{presence->avatar, presence->icon, 22, emojiFont});
        } else if (!look.avatarText.empty()) {
            QFont emojiFont = option.font;
            emojiFont.setPixelSize(15);
            const QPixmap emoji = EmojiPicture::of(qs(look.avatarText), emojiFont, QSizeF(21, 21),
                                                   painter.device()->devicePixelRatioF(), primary);
            const QSize size = emoji.deviceIndependentSize().toSize();
            painter.drawPixmap(rect.left() + leading + 9 - size.width() / 2,
                               rect.center().y() + 1 - size.height() / 2, emoji);
        }
        painter.setOpacity(painter.opacity() / PaletteRules::pictureOpacityIn(option.widget));

        const int textLeft = rect.left() + leading + 24;
        const int markWidth = (look.mark == BuddyRowLook::Mark::none ? 0 : 18) + (look.waiting ? 18 : 0);
        const bool twoLines = look.secondaryKind != BuddyRowLook::Secondary::none;
        QRect nameRect(textLeft, rect.top(), rect.right() - textLeft - markWidth - 4,
                       twoLines ? rect.height() / 2 + 2 : rect.height());
        QFont nameFont = option.font;
        if (!dress.skinFont) {
            nameFont.setWeight(look.semibold ? QFont::DemiBold : QFont::Normal);
            nameFont.setItalic(look.italic);
        }
        painter.setFont(nameFont);
        painter.setPen(look.dimmedName ? secondary : primary);
        const QString name = OutsideText::line(visible(presence->name, nameRect.width()));
        const int alignName = Qt::AlignLeft | (twoLines ? Qt::AlignBottom : Qt::AlignVCenter);
        const int badges = static_cast<int>(BuddyRowBadges::width(look) + 0.5);
        const QString shownName =
            QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, std::max(0, nameRect.width() - badges));
        painter.drawText(nameRect, alignName, shownName);
        const int nameEnd = textLeft + QFontMetrics(nameFont).horizontalAdvance(shownName);
        BuddyRowBadges::paint(painter, look, nameEnd,
                              twoLines ? nameRect.bottom() - QFontMetrics(nameFont).height() / 2.0
                                       : nameRect.center().y() + 0.5);
        if (look.warning) {
            const int after = nameEnd + badges + 4;
            painter.setFont(TextStyles::font(TextRole::caption));
            painter.setPen(inkOf(Theme::orange(option.palette), Theme::bodyContrast));
            painter.drawText(QRect(after, nameRect.top(), nameRect.right() - after, nameRect.height()),
                             alignName, OutsideText::line(visible(qs(*look.warning), nameRect.width())));
        }
        if (twoLines) {
            QRect line(textLeft, rect.top() + rect.height() / 2 + 1, nameRect.width(), rect.height() / 2 - 3);
            const QFont font = secondaryFont();
            painter.setFont(font);
            painter.setPen(secondary);
            const QRect link = linkRect(rect, look);
            if (!link.isNull()) {
                line.setRight(link.left() - 4);
            }
            painter.drawText(line, Qt::AlignLeft | Qt::AlignTop,
                             WordElision::elided(OutsideText::line(visible(qs(look.secondary), line.width())),
                                                 line.width(), QFontMetrics(font)));
            if (!link.isNull()) {
                painter.setPen(inkOf(option.palette.color(QPalette::Link), Theme::bodyContrast));
                painter.drawText(link, Qt::AlignLeft | Qt::AlignTop,
                                 OutsideText::line(visible(qs(*look.actionTitle), link.width())));
            }
        }
        if (look.mark != BuddyRowLook::Mark::none) {
            const bool away = look.mark == BuddyRowLook::Mark::away;
            const QPixmap mark =
                markPixmap(away ? "note.text" : "minus.circle.fill",
                           inkOf(away ? Theme::orange(option.palette) : Theme::destructive(option.palette),
                                 Theme::symbolContrast),
                           painter.device()->devicePixelRatioF());
            painter.drawPixmap(rect.right() - 16, rect.center().y() - 6, mark);
        }
        if (look.waiting) {
            const int right = rect.right() - (look.mark == BuddyRowLook::Mark::none ? 0 : 18);
            painter.drawPixmap(right - 16, rect.center().y() - 6,
                               markPixmap("envelope",
                                          inkOf(option.palette.color(QPalette::Link), Theme::symbolContrast),
                                          painter.device()->devicePixelRatioF()));
        }
    });
}

bool BuddyRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const ListRow* row = model_.row(index);
        if (row != nullptr && row->presence() != nullptr) {
            const BuddyRowLook look = BuddyRowLook::of(*row->presence(), false);
            const QRect link = linkRect(option.rect.adjusted(skinMarks_.contentInset(option), 0, 0, 0), look);
            if (!link.isNull() && link.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                openLink_(row->presence()->activity->app, look.actionURL);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace velmorin
