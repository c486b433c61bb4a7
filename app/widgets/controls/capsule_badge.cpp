/*
 * Measures and draws a short text on a tinted capsule, for any painter or as a widget of its own.
 * shownText() cuts the text, size() adds the padding to its measure, and paint() uses both. The
 * view stores only a callback: each measurement and each paint asks it for a fresh badge, so a
 * change of look needs no more than a repaint.
 */
#include "app/widgets/controls/capsule_badge.hpp"

#include "app/appearance/look.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

constexpr double horizontalPadding = 5;
constexpr double verticalPadding = 1;
constexpr qsizetype measuredTextsKept = 64;

} // namespace

QFont CapsuleBadge::font() {
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString CapsuleBadge::shownText() const {
    // A badge names a client or a tag in a few words: a longer text from the server ends in an ellipsis
    // rather than widening the row or the window around it.
    return OutsideText::cutLine(text, OutsideText::wordBounds);
}

QSizeF CapsuleBadge::size() const {
    // A badge's emoji comes from a colour font, whose every measurement decodes the glyph's picture
    // again: each text is measured once, in a few badges' worth of room (lists ask at every paint).
    static QHash<QString, QSizeF> measured;
    const QFont shownFont = font();
    // The key holds the whole text, not the cut one, and the font's description, so a change of
    // the application's font measures anew.
    const QString key = shownFont.key() + QChar(u'\n') + text;
    if (const auto found = measured.constFind(key); found != measured.constEnd()) {
        return *found;
    }
    // The table is emptied as a whole, not by age: with 64 sizes kept, the next new text clears
    // them all and is then stored alone.
    if (measured.size() >= measuredTextsKept) {
        measured.clear();
    }
    const QFontMetricsF metrics(shownFont);
    const QSizeF size(metrics.horizontalAdvance(shownText()) + 2 * horizontalPadding,
                      metrics.height() + 2 * verticalPadding);
    measured.insert(key, size);
    return size;
}

void CapsuleBadge::paint(QPainter& painter, QPointF at, double width) const {
    const QSizeF whole = size();
    // The default width is infinite, so min() keeps the whole badge. One that is 60 wide in a
    // place of 40 gets a 40-wide area and its text fitted to 30, between the two 5-pixel paddings.
    const QRectF area(at, QSizeF(std::min(whole.width(), width), whole.height()));
    const QString shown =
        area.width() < whole.width()
            ? OutsideTextItems::fitted(shownText(), QFontMetrics(font()),
                                       static_cast<int>(area.width() - 2 * horizontalPadding))
            : shownText();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(area.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                     Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

// The palette is ignored here, so that the widget holds one kind of callback whichever constructor
// made it.
CapsuleBadgeView::CapsuleBadgeView(std::function<CapsuleBadge()> badge, const QString& help, QWidget* parent)
    : CapsuleBadgeView(OnPalette([badge = std::move(badge)](const QPalette&) { return badge(); }), help,
                       parent) {}

CapsuleBadgeView::CapsuleBadgeView(OnPalette badge, const QString& help, QWidget* parent)
    : QWidget(parent), badge_(std::move(badge)) {
    setToolTip(help);
    // The callback runs already during construction, so whatever it reads must be ready before the
    // widget is made.
    setAccessibleName(this->badge().text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&LookSource::shared(), &LookSource::changed, this, qOverload<>(&QWidget::update));
}

QSize CapsuleBadgeView::sizeHint() const {
    const QSizeF size = badge().size();
    // Rounded up: 41.2 gives 42. Rounded down, the widget would be narrower than its badge, and
    // paint() would cut a text that has room.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QSize CapsuleBadgeView::minimumSizeHint() const {
    const QSize whole = sizeHint();
    const QString least = OutsideTextItems::leastPiece(badge().shownText());
    const int leastWidth = static_cast<int>(
        std::ceil(QFontMetricsF(CapsuleBadge::font()).horizontalAdvance(least) + 2 * horizontalPadding));
    // The smaller of the two, so that the minimum never exceeds the size hint when the text is
    // itself very short.
    return {std::min(whole.width(), leastWidth), whole.height()};
}

void CapsuleBadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CapsuleBadge shown = badge();
    shown.paint(painter, QPointF(0, (height() - shown.size().height()) / 2), width());
}

} // namespace velmorin
