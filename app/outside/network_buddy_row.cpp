/*
 * Draws an outside buddy's row from what NetworkRowRules says of it, and answers for its tooltip
 * and whether it has two lines. Painting works inwards from both ends: the picture at the left,
 * the envelope and away note at the right, then name, warning and badge in the room between, and a
 * second line below if there is one. Nothing is kept between calls; the clock is read anew each
 * time.
 */
#include "app/outside/network_buddy_row.hpp"

#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/outside/aim_icon.hpp"
#include "app/outside/network_badge.hpp"
#include "app/outside/network_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/outside/network_connection.hpp"
#include "oscar/oscar.hpp"

#include <QAbstractItemView>
#include <QPainter>

namespace velmorin {

namespace {

constexpr int iconSize = 22;

// Skins come with the appearance work; until one sets its own interface font, rows set weight and italics.
constexpr bool skinSetsUI = false;

// Icons are looked up by the normalized name, since the buddy's own may differ from the key in its
// writing. No entry gives an empty optional.
std::optional<QString> iconFile(const ListRow::Outside& row) {
    const auto& icons = row.connection->icons();
    const auto found = icons.find(OSCAR::normalize(row.buddy.name));
    return found != icons.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace

// Asks the same rule with the same arguments as paint does. The two have to stay alike, or a row
// would be taken for one line and drawn with two.
bool NetworkBuddyRow::twoLines(const ListRow::Outside& row) {
    return NetworkRowRules::content(row.buddy, skinSetsUI, ScreenClock::now()).secondLine.has_value();
}

// Empty when the buddy has no away message.
QString NetworkBuddyRow::tooltip(const ListRow::Outside& row) {
    return qs(row.buddy.awayMessage.value_or(""));
}

void NetworkBuddyRow::paint(QPainter& painter, const QStyleOptionViewItem& option,
                            const ListRow::Outside& row, int leading, const Inks& inks, bool waiting) {
    const auto content = NetworkRowRules::content(row.buddy, skinSetsUI, ScreenClock::now());
    const QRect rect = option.rect;
    painter.save();
    const QColor& primary = inks.primary;
    const QColor& secondary = inks.secondary;
    // For inks the row picks itself: fits a colour to the row's ground with the given minimum
    // contrast. Symbols and the warning text pass different minimums.
    const auto inkOf = [&option, &inks](const QColor& drawn, double minimum) {
        return PaletteRules::inkIn(option.widget, drawn, inks.ground, minimum);
    };
    const double pictures = PaletteRules::pictureOpacityIn(option.widget);

    // The picture, or 💤 in its place.
    const QRectF picture(rect.left() + leading - 2, rect.center().y() + 1 - iconSize / 2.0, iconSize,
                         iconSize);
    painter.setOpacity(pictures);
    if (content.showsIcon) {
        // An animated icon asks the list's viewport to draw its next frame.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        AIMIconPictures::paint(painter, picture, iconFile(row), &row.buddy,
                               view != nullptr ? view->viewport() : nullptr);
    } else {
        AIMIconPictures::paint(painter, picture, std::nullopt, &row.buddy, nullptr);
    }
    // Only the picture is drawn with the opacity; the symbols and texts that follow carry their
    // own inks.
    painter.setOpacity(1);

    // Right to left: the away note takes its place first, so the texts stop before it.
    int right = rect.right() - 6;
    if (waiting) {
        const QPixmap envelope = Symbols::pixmap(
            "envelope", 12, inkOf(option.palette.color(QPalette::Link), Theme::symbolContrast),
            painter.device()->devicePixelRatioF());
        right -= 12;
        painter.drawPixmap(right, rect.center().y() - 6, envelope);
        right -= 6;
    }
    if (content.awayNote) {
        const QPixmap note =
            Symbols::pixmap("note.text", 11, inkOf(Theme::orange(option.palette), Theme::symbolContrast),
                            painter.device()->devicePixelRatioF());
        right -= 11;
        painter.drawPixmap(right, rect.center().y() - 5, note);
        right -= 6;
    }

    int x = rect.left() + leading + iconSize + 6;
    const bool twoLines = content.secondLine.has_value();
    // In a row of two lines the name's box covers 2 to 20 below the top and the second line starts
    // at 19; a single line is centred on the row.
    const int nameCentre = twoLines ? rect.top() + 11 : rect.center().y();
    QFont nameFont = option.font;
    nameFont.setWeight(content.semibold ? QFont::DemiBold : QFont::Normal);
    nameFont.setItalic(content.italic);
    painter.setFont(nameFont);
    painter.setPen(content.secondary ? secondary : primary);
    const QString name = OutsideText::line(content.name);
    const QString badge = qs(row.connection->serviceLabel());
    const QFont small = TextStyles::font(TextRole::caption2);
    const QString warning = content.warning ? OutsideText::line(*content.warning) : QString();
    // What follows the name is measured first, so that only the name gives way. With x at 40,
    // `right` at 158, a badge of 30 and a warning of 20, the tail is 58 and the name gets 60; the
    // badge then ends exactly at 158.
    const int tail = NetworkBadge::sizeFor(badge).width() + 4 +
                     (warning.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(warning) + 4);
    // Never below zero, however narrow the row is.
    const int nameRoom = std::max(0, right - x - tail);
    // Text from the network is drawn as it is, never as markup; a long name is cut short here.
    const QString shownName = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, nameRoom);
    const QRect nameBox(x, nameCentre - 9, nameRoom, 18);
    painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownName);
    // Moves on by the width of the text drawn, not of its box, so the badge stays close behind a
    // short name.
    x += QFontMetrics(nameFont).horizontalAdvance(shownName) + 4;
    if (!warning.isEmpty()) {
        painter.setFont(small);
        painter.setPen(inkOf(Theme::orange(option.palette), Theme::bodyContrast));
        painter.drawText(QRect(x, nameCentre - 9, right - x, 18), Qt::AlignVCenter | Qt::AlignLeft, warning);
        x += QFontMetrics(small).horizontalAdvance(warning) + 4;
    }
    // The badge's words on its own capsule stay as they are.
    NetworkBadge::paint(painter, badge, x, nameCentre);

    if (twoLines) {
        painter.setFont(small);
        painter.setPen(secondary);
        // Starts under the name again, as x has moved on along the first line.
        const int left = rect.left() + leading + iconSize + 6;
        const QString line = QFontMetrics(small).elidedText(OutsideText::line(*content.secondLine),
                                                            Qt::ElideRight, std::max(0, right - left));
        painter.drawText(QRect(left, rect.top() + 19, right - left, 14),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
    }
    painter.restore();
}

} // namespace velmorin
