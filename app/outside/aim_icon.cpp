/*
 * Draws a buddy's icon from a local file, with placeholder text until the file is decoded. One
 * loader and one set of refused paths are shared by all icons: picture() answers from the cache,
 * or starts a load and returns null. When the load succeeds the view is asked to repaint, and that
 * paint calls picture() again and finds the result in the cache. AIMIcon is a thin widget over
 * these functions, and paint() also serves a caller that brings its own painter.
 */
#include "app/outside/aim_icon.hpp"

#include "app/outside/network_rules.hpp"
#include "app/widgets/pictures/animation_ticker.hpp"
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/remote_images.hpp"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>

namespace velmorin {

namespace {

// Icons are 48 × 48; these bounds leave room for an odd large one and no more.
RemoteImages& iconImages() {
    // Made on first use and never deleted, so no destructor runs at exit while a load may still be
    // under way. A hundred frames of 48 × 48 come to 230,400 pixels, well inside the budget of
    // 4,194,304.
    static RemoteImages* const images =
        new RemoteImages(RemoteImageLimits{.largestBody = AIMIconPictures::mostBytes,
                                           .decode = DecodeBounds{.mostFrames = 100,
                                                                  .pixelBudget = 4 * 1024 * 1024,
                                                                  .formats = {"gif", "jpeg", "png", "bmp"}},
                                           .cacheBytes = AIMIconPictures::keptBytes});
    return *images;
}

// Files that could not be used: an icon file is named by its content's hash, so it never becomes usable
// (one that was missing is tried again). Bounded, like everything a server can add to.
QSet<QString>& refused() {
    static QSet<QString> files;
    return files;
}
constexpr qsizetype mostRefused = 4096;

} // namespace

std::shared_ptr<const DecodedPicture> AIMIconPictures::picture(const QString& path, QWidget* view) {
    RemoteImages& images = iconImages();
    if (auto kept = images.cached(QUrl::fromLocalFile(path))) {
        return kept;
    }
    if (refused().contains(path)) {
        return nullptr;
    }
    // The view is held weakly, so a result that arrives after it has gone still records a refusal
    // and touches no dead widget.
    images.loadChosenFile(path, &images,
                          [path, view = QPointer<QWidget>(view)](const RemoteImages::Picture& decoded) {
                              // A failed file that exists is refused; one that is missing is not
                              // recorded, so a later paint tries it again. Neither needs a
                              // repaint, as the placeholder is already showing.
                              if (!decoded && QFileInfo::exists(path)) {
                                  // At the limit the whole set is emptied rather than one entry
                                  // dropped. The cost is only that files refused earlier are tried
                                  // once more.
                                  if (refused().size() >= mostRefused) {
                                      refused().clear();
                                  }
                                  refused().insert(path);
                              } else if (decoded && view) {
                                  view->update();
                              }
                          });
    return nullptr;
}

void AIMIconPictures::paint(QPainter& painter, const QRectF& box, const std::optional<QString>& file,
                            const OSCARBuddy* buddy, QWidget* view) {
    const double size = box.width();
    // This shared pointer keeps the picture alive while its frame is drawn, even if the cache lets
    // it go meanwhile.
    const std::shared_ptr<const DecodedPicture> picture =
        file ? AIMIconPictures::picture(*file, view) : nullptr;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture) {
        // One reading of the clock picks both the frame and the time of the next, so the two can't
        // disagree.
        const double seconds = animationSeconds();
        const QImage& frame = picture->frame(seconds);
        QPainterPath clip;
        const double radius = NetworkRowRules::cornerRadius(size);
        clip.addRoundedRect(box, radius, radius);
        painter.setClipPath(clip);
        // Scales up as well as down and keeps the shape: a 64 × 32 frame in a 48 box becomes 48 ×
        // 24, placed 12 below the top.
        QSizeF fitted = QSizeF(frame.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, frame);
        if (view != nullptr) {
            // Each paint asks for just one more repaint, so an icon that is no longer painted
            // stops animating by itself.
            if (const auto next = picture->nextFrameChange(seconds)) {
                AnimationTicker::shared().repaintAt(*next, *view, box.toAlignedRect());
            }
        }
    } else {
        QFont font = painter.font();
        font.setPointSizeF(NetworkRowRules::placeholderSize(size));
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, NetworkRowRules::placeholder(buddy));
    }
    painter.restore();
}

AIMIcon::AIMIcon(std::optional<QString> file, std::optional<OSCARBuddy> buddy, int size, QWidget* parent)
    : QWidget(parent), file_(std::move(file)), buddy_(std::move(buddy)), size_(size) {
    setObjectName(QStringLiteral("aimIcon"));
    setFixedSize(size, size);
}

void AIMIcon::setFile(std::optional<QString> file) {
    file_ = std::move(file);
    update();
}

void AIMIcon::setBuddy(std::optional<OSCARBuddy> buddy) {
    buddy_ = std::move(buddy);
    update();
}

// Not const, because asking may start a load. False can turn to true later, once the decoding is
// done.
bool AIMIcon::showsPicture() {
    return file_ && AIMIconPictures::picture(*file_, this) != nullptr;
}

void AIMIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    AIMIconPictures::paint(painter, QRectF(0, 0, size_, size_), file_, buddy_ ? &*buddy_ : nullptr, this);
}

} // namespace velmorin
