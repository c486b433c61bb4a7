/*
 * Shows a room's picture over its built-in scene, with a badge on top while approval is pending.
 * The constructor and later changes both go through setInfo, which updates scene, picture address
 * and badge together. Resizing stretches the picture over the whole area. Both paths end in
 * placeBadge, since the badge's size depends on the width available.
 */
#include "app/rooms/room_backdrop.hpp"

#include "app/rooms/built_in_backdrop.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmorin {

// "hourglass" and the words in white on a black capsule at 55 %. In a backdrop narrower than the words
// (the settings' small preview) they wrap rather than being cut.
class RoomBackdrop::PendingBadge : public QWidget {
public:
    explicit PendingBadge(QWidget* parent) : QWidget(parent), text_(qs(pendingText)) {
        setObjectName("pendingBadge");
        // The font is set first because every measurement below is taken from it.
        TextStyles::give(*this, TextRole::caption2);
        // Clicks on the badge reach what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text_);
    }

    // The width with all words on one line; placeBadge treats it as the most the badge may take.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {textLeft() + metrics.horizontalAdvance(text_) + horizontalPadding,
                verticalPadding * 2 + metrics.height()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return verticalPadding * 2 + textArea(width).height(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        // A capsule on one line; on more its ends keep the one-line roundness.
        const double radius = (QFontMetrics(font()).height() + verticalPadding * 2) / 2.0;
        QPainterPath capsule;
        capsule.addRoundedRect(area, radius, radius);
        painter.fillPath(capsule, QColor(0, 0, 0, 140));
        const int side = symbolSide();
        const QPixmap symbol = Symbols::pixmap("hourglass", side, Qt::white, devicePixelRatioF());
        const int firstLine = QFontMetrics(font()).height();
        // Centred on the first line of words, not on the whole badge, so it stays beside the first
        // line when they wrap.
        painter.drawPixmap(QPointF(horizontalPadding, verticalPadding + (firstLine - side) / 2.0), symbol);
        painter.setPen(Qt::white);
        // Uses the same rectangle, wrap flag and text as heightForWidth, so the painted lines fit
        // the height that was reserved.
        painter.drawText(textArea(width()).translated(textLeft(), verticalPadding), Qt::TextWordWrap,
                         OutsideText::paragraph(text_));
    }

private:
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 3;
    static constexpr int spacing = 3;
    int symbolSide() const { return QFontMetrics(font()).ascent(); }
    int textLeft() const { return horizontalPadding + symbolSide() + spacing; }
    QRect textArea(int width) const {
        // At least 1, so a badge narrower than its symbol and padding still gives a valid width to
        // wrap in.
        const int available = std::max(1, width - textLeft() - horizontalPadding);
        return QFontMetrics(font()).boundingRect(QRect(0, 0, available, 10'000), Qt::TextWordWrap,
                                                 OutsideText::paragraph(text_));
    }

    QString text_;
};

namespace {

constexpr int badgeInset = 6;

} // namespace

// The initialisers read info_, not the moved-from parameter; this relies on info_ being declared
// before image_.
RoomBackdrop::RoomBackdrop(RoomInfo info, QWidget* parent, RemoteImages& cache)
    : QWidget(parent), info_(std::move(info)),
      image_(new RemoteImage(pictureAddress(info_), PictureFit::fill, new BuiltInBackdrop(info_.scene), this,
                             cache)),
      badge_(new PendingBadge(this)) {
    setObjectName("roomBackdrop");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setInfo(info_);
}

std::optional<QUrl> RoomBackdrop::pictureAddress(const RoomInfo& info) {
    if (!info.backdropURL) {
        return std::nullopt;
    }
    // Strict parsing rejects a malformed address where Qt's tolerant mode would try to repair it;
    // the room then counts as having no picture.
    QUrl address(qs(*info.backdropURL), QUrl::StrictMode);
    if (!address.isValid() || address.isEmpty()) {
        return std::nullopt;
    }
    return address;
}

void RoomBackdrop::setInfo(RoomInfo info) {
    info_ = std::move(info);
    // The cast holds only because the constructor gives the image a BuiltInBackdrop as its
    // placeholder; change both together.
    static_cast<BuiltInBackdrop*>(image_->placeholder())->setScene(info_.scene);
    image_->setUrl(pictureAddress(info_));
    badge_->setVisible(info_.backdropPending.value_or(false));
    placeBadge();
}

void RoomBackdrop::resizeEvent(QResizeEvent*) {
    image_->setGeometry(rect());
    placeBadge();
}

void RoomBackdrop::placeBadge() {
    // In a backdrop 480 wide the badge gets at most 468; in one narrower than 12 the limit stops
    // at 0 instead of going negative.
    const int badgeWidth = std::min(badge_->sizeHint().width(), std::max(0, width() - 2 * badgeInset));
    // Width comes first because wrapping decides the height, and the move then needs the final
    // size to reach the corner.
    badge_->resize(badgeWidth, badge_->heightForWidth(badgeWidth));
    badge_->move(width() - badgeInset - badge_->width(), height() - badgeInset - badge_->height());
    badge_->raise();
}

} // namespace velmorin
