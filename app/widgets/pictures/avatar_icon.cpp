/*
 * Measures and draws an avatar as an emoji or, once it has arrived, as a picture fitted into the
 * emoji's bounds. The layout is worked out without drawing; the painter works it out afresh on
 * each call, so one painter serves many avatars, while the widget keeps its own copy for the size
 * hint. The painter leaves the pen to its caller, which has to set the emoji's ink before calling
 * paint.
 */
#include "app/widgets/pictures/avatar_icon.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/picture_canvas.hpp"
#include "app/widgets/pictures/picture_requests.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace velmorin {
namespace {

// A share of the picture square's edge: a size of 32 gets a radius of 6.4.
constexpr double cornerFraction = 0.2;

} // namespace

AvatarIconLayout AvatarIconLayout::of(const Avatar& avatar) {
    AvatarIconLayout layout;
    const QString emoji = EmojiPicture::shown(avatar.emoji);
    const QFontMetricsF metrics(EmojiPicture::colourFont(avatar.font));
    const QSizeF text(metrics.horizontalAdvance(emoji), metrics.height());
    if (avatar.icon && !avatar.icon->empty()) {
        const QUrl address(qs(*avatar.icon), QUrl::StrictMode);
        if (address.isValid()) {
            layout.address = address;
        }
    }
    layout.extent = layout.address ? QSizeF(avatar.size, avatar.size) : text;
    // With an address, a size of 32 and an emoji of 20 by 24, the bounds start at (6, 4); without
    // one the extent is the emoji's own and they start at (0, 0). An emoji larger than the square
    // gets a negative offset and stays centred.
    layout.emojiBounds = QRectF(
        QPointF((layout.extent.width() - text.width()) / 2, (layout.extent.height() - text.height()) / 2),
        text);
    layout.cornerRadius = layout.address ? avatar.size * cornerFraction : 0;
    return layout;
}

AvatarIconPainter::AvatarIconPainter(QWidget& view, RemoteImages& cache)
    : view_(view), requests_(new PictureRequests(cache, this)) {
    // The rows that show the address repaint with the rest of the visible ones.
    connect(requests_, &PictureRequests::arrived, &view_, qOverload<>(&QWidget::update));
}

void AvatarIconPainter::forgetFailures() {
    requests_->forgetFailures();
}

bool AvatarIconPainter::showsPicture(const Avatar& avatar) {
    const AvatarIconLayout layout = AvatarIconLayout::of(avatar);
    return layout.address && requests_->picture(*layout.address) != nullptr;
}

void AvatarIconPainter::paint(QPainter& painter, const QRectF& area, const Avatar& avatar) {
    const AvatarIconLayout layout = AvatarIconLayout::of(avatar);
    const QPointF origin(area.x() + (area.width() - layout.extent.width()) / 2,
                         area.y() + (area.height() - layout.extent.height()) / 2);
    const QRectF emojiBounds = layout.emojiBounds.translated(origin);
    painter.save();
    // The text face may carry black outline emoji; the desktop's colour face comes first.
    painter.setFont(EmojiPicture::colourFont(avatar.font));
    RemoteImages::Picture picture;
    if (layout.address) {
        QPainterPath square;
        square.addRoundedRect(QRectF(origin, layout.extent), layout.cornerRadius, layout.cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        // Intersecting keeps a clip the caller has already set; the restore at the end takes this
        // one off again.
        painter.setClipPath(square, Qt::IntersectClip);
        picture = requests_->picture(*layout.address);
    }
    if (picture) {
        drawPicture(painter, emojiBounds, *picture, PictureFit::fit, view_);
    } else {
        painter.drawText(emojiBounds, Qt::AlignCenter | Qt::TextDontClip, EmojiPicture::shown(avatar.emoji));
    }
    painter.restore();
}

// avatar_ is declared before layout_ and so is filled first. The layout has to read the member, as
// the parameter has been moved from by then.
AvatarIcon::AvatarIcon(Avatar avatar, QWidget* parent, RemoteImages& cache)
    : QWidget(parent), avatar_(std::move(avatar)), layout_(AvatarIconLayout::of(avatar_)),
      painter_(*this, cache) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(qs(avatar_.emoji));
}

void AvatarIcon::setAvatar(Avatar avatar) {
    if (avatar == avatar_) {
        return;
    }
    const AvatarIconLayout layout = AvatarIconLayout::of(avatar);
    if (layout.address != layout_.address) {
        painter_.forgetFailures();
    }
    avatar_ = std::move(avatar);
    setAccessibleName(qs(avatar_.emoji));
    // Another emoji of the same bounds leaves the window's layout as it is.
    if (std::exchange(layout_, layout).extent != layout.extent) {
        updateGeometry();
    }
    update();
}

QSize AvatarIcon::sizeHint() const {
    return {static_cast<int>(std::ceil(layout_.extent.width())),
            static_cast<int>(std::ceil(layout_.extent.height()))};
}

void AvatarIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An emoji stands on the tile where the window is too dark for a black one (a top hat, sunglasses).
    const QColor window = palette().color(QPalette::Window);
    // The order of this test matters: paintGround draws the tile as it answers, so it must not be
    // reached when a picture will be shown. The pen is then fitted to the tile's colour, or stays
    // WindowText where no tile was drawn.
    const bool tiled = !painter_.showsPicture(avatar_) &&
                       EmojiPicture::paintGround(painter, QRectF(rect()), palette(), window);
    painter.setPen(tiled ? ColorMath::readableOn(palette().color(QPalette::WindowText),
                                                 EmojiPicture::groundFor(palette(), window),
                                                 Theme::symbolContrast)
                         : palette().color(QPalette::WindowText));
    painter_.paint(painter, rect(), avatar_);
}

} // namespace velmorin
