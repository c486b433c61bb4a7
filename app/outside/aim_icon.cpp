#include "app/outside/aim_icon.hpp"

#include "app/outside/network_rules.hpp"
#include "app/widgets/animation_ticker.hpp"
#include "clientkit/pictures/decoded_picture.hpp"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <map>

namespace velmorin {

namespace {

// Icons are 48 × 48; these bounds leave room for an odd large one and no more.
const DecodeBounds iconBounds{.mostFrames = 100, .pixelBudget = 4 * 1024 * 1024};

} // namespace

bool AIMIconPictures::allowedFormat(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return format == "gif" || format == "jpeg" || format == "png" || format == "bmp";
}

std::shared_ptr<const DecodedPicture> AIMIconPictures::load(const QString& path) {
    static std::map<QString, std::shared_ptr<const DecodedPicture>> kept;
    if (const auto found = kept.find(path); found != kept.end()) {
        return found->second;
    }
    std::shared_ptr<const DecodedPicture> decoded;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= mostBytes) {
        const QByteArray bytes = file.read(mostBytes);
        if (allowedFormat(bytes)) {
            if (auto picture = DecodedPicture::decode(PictureSource::bytes(bytes), iconBounds)) {
                decoded = std::make_shared<const DecodedPicture>(std::move(*picture));
            }
        }
    }
    // A file that could not be used is not tried again at every repaint.
    kept.emplace(path, decoded);
    return decoded;
}

void AIMIconPictures::paint(QPainter& painter, const QRectF& box, const std::optional<QString>& file,
                            const OSCARBuddy* buddy, QWidget* view) {
    const double size = box.width();
    const std::shared_ptr<const DecodedPicture> picture = file ? load(*file) : nullptr;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture) {
        const double seconds = animationSeconds();
        const QImage& frame = picture->frame(seconds);
        QPainterPath clip;
        const double radius = NetworkRowRules::cornerRadius(size);
        clip.addRoundedRect(box, radius, radius);
        painter.setClipPath(clip);
        QSizeF fitted = QSizeF(frame.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, frame);
        if (view != nullptr) {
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

bool AIMIcon::showsPicture() const { return file_ && AIMIconPictures::load(*file_) != nullptr; }

void AIMIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    AIMIconPictures::paint(painter, QRectF(0, 0, size_, size_), file_, buddy_ ? &*buddy_ : nullptr, this);
}

} // namespace velmorin
