#include "app/people/interest_chip.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/look.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"

#include <QPainter>

#include <algorithm>

namespace velmorin {

namespace {

// Longer than any interest a member types, a few of which share a row.
constexpr OutsideText::Bounds chipBounds{.characters = 48, .lines = 1};

} // namespace

InterestChip::InterestChip(const QString& interest, std::function<ChipLook()> look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    // A chip is as wide as its text: a 10,000-character interest is cut, so that the chip stays within
    // its window. Clicking it still searches for the interest as sent.
    setText(OutsideText::cutLine(interest, chipBounds));
    // The chip draws its text as it stands: an "&" in someone's interest is no keyboard shortcut.
    setShortcut(QKeySequence());
    setAccessibleName(interest);
    setCursor(Qt::PointingHandCursor);
    // As wide as its text where the row has room, narrower where it hasn't.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&LookSource::shared(), &LookSource::changed, this, qOverload<>(&QWidget::update));
}

QSize InterestChip::sizeHint() const {
    const ChipLook look = look_();
    const QFontMetrics metrics(look.font);
    return {metrics.horizontalAdvance(text()) + 2 * look.horizontalPadding + 1,
            metrics.height() + 2 * look.verticalPadding};
}

QSize InterestChip::minimumSizeHint() const {
    const ChipLook look = look_();
    const QFontMetrics metrics(look.font);
    const QSize whole = sizeHint();
    return {std::min(whole.width(), metrics.horizontalAdvance(OutsideTextItems::leastPiece(text())) +
                                        2 * look.horizontalPadding + 1),
            whole.height()};
}

void InterestChip::paintEvent(QPaintEvent*) {
    const ChipLook look = look_();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Rounded, with straight ends: a whole half circle's end is all smoothing at 1×, with no line of
    // the edge whole enough to stand out.
    const double radius = area.height() / 4;
    painter.setPen(QPen(look.stroke.alpha() == 0 ? AppStyle::edge(palette()) : look.stroke, 1));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(area, radius, radius);
    painter.setFont(look.font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect inside = rect().adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     OutsideTextItems::fitted(text(), painter.fontMetrics(), inside.width()));
}

} // namespace velmorin
