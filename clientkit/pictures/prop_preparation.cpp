// Props and buddy icons: at most 128 a side, PNG when still, a looping GIF when animated.
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/picture_encoding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorin::BackdropImage {
namespace {

using Kind = Problem::Kind;

// The size of a PNG is known only once it is encoded, so the limit is checked on the finished
// bytes; a result exactly at the limit passes.
QByteArray stillWithinLimit(const QImage& image) {
    auto bytes = encodePng(image);
    if (!bytes) {
        throw Problem(Kind::unreadable);
    }
    if (static_cast<std::size_t>(bytes->size()) > stillByteLimit) {
        throw Problem(Kind::tooBigSmall);
    }
    return *bytes;
}

// When every frame was refused the list arrives empty, the encoder returns nothing, and the source
// is reported as unreadable.
QByteArray animationWithinLimit(const std::vector<QImage>& frames, const std::vector<double>& delays) {
    auto bytes = encodeAnimatedGif(frames, delays);
    if (!bytes) {
        throw Problem(Kind::unreadable);
    }
    if (static_cast<std::size_t>(bytes->size()) > animatedByteLimit) {
        throw Problem(Kind::tooBigAnimation);
    }
    return *bytes;
}

// The decoded frames, each made by `make` and kept with its own delay; a frame `make` refuses is left
// out together with its delay.
template <class Make> QByteArray animation(const DecodedPicture& picture, Make make) {
    std::vector<QImage> frames;
    std::vector<double> delays;
    // If frame 1 of three is refused, the output holds frames 0 and 2 with delays 0 and 2. This
    // relies on the picture having a delay for each frame.
    for (std::size_t index = 0; index < picture.frames().size(); ++index) {
        if (std::optional<QImage> frame = make(picture.frames()[index])) {
            frames.push_back(std::move(*frame));
            delays.push_back(picture.delays()[index]);
        }
    }
    return animationWithinLimit(frames, delays);
}

// An animation when the source holds several images and they decode; nothing for a still picture.
std::optional<DecodedPicture> animated(const PictureSource& source) {
    auto opened = source.open();
    if (!opened) {
        throw Problem(Kind::unreadable);
    }
    // The count is never below 1, so a format that can't tell how many images it holds is treated
    // as a still picture.
    if (opened->imageCount() < 2) {
        return std::nullopt;
    }
    auto picture = DecodedPicture::decode(source);
    // A failed decode is no error at this point: both callers go on to read the first image as a
    // still.
    if (!picture || !picture->isAnimated()) {
        return std::nullopt;
    }
    return picture;
}

// Only shrinks; a smaller image keeps its size.
QImage atMostIconSide(const QImage& image) {
    if (std::max(image.width(), image.height()) <= iconSide) {
        return image;
    }
    return image.scaled(thumbnailSize(image.size(), iconSide), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// A coordinate far outside any picture stands in for an infinite or absurd one.
int wholeEdge(double edge) {
    // Casting a double outside the range of int is undefined. With this bound a width such as
    // right - left is at most 2^25, so it can't overflow either.
    constexpr double bound = 1 << 24;
    return static_cast<int>(std::clamp(edge, -bound, bound));
}

} // namespace

// Index 0 skips the jump, since a fresh reader already stands there and not every format can jump.
// Orientation has to be turned on here because sources open with it off.
std::optional<QImage> oriented(const PictureSource& source, int index) {
    auto opened = source.open();
    if (!opened || (index > 0 && !opened->reader().jumpToImage(index))) {
        return std::nullopt;
    }
    opened->reader().setAutoTransform(true);
    QImage image;
    if (!opened->reader().read(&image) || image.isNull()) {
        return std::nullopt;
    }
    return image;
}

// The crop is in pixels of the image passed in, widened outwards to whole pixels and clipped to
// the image. On an image 100 wide, x -10.5 and width 50.2 give edges -11 and 40, and the cut keeps
// columns 0 to 39. The cut is then scaled to a square whatever its shape, so only a square cut
// keeps its proportions.
std::optional<QImage> iconFrame(const QImage& image, const QRectF& crop) {
    // Has to come before the clamping, which lets NaN through to the cast.
    if (!std::isfinite(crop.x()) || !std::isfinite(crop.y()) || !std::isfinite(crop.width()) ||
        !std::isfinite(crop.height())) {
        return std::nullopt;
    }
    const QRectF normal = crop.normalized();
    const int left = wholeEdge(std::floor(normal.left()));
    const int top = wholeEdge(std::floor(normal.top()));
    const int right = wholeEdge(std::ceil(normal.right()));
    const int bottom = wholeEdge(std::ceil(normal.bottom()));
    const QRect cut = QRect(left, top, right - left, bottom - top).intersected(image.rect());
    if (cut.isEmpty()) {
        return std::nullopt;
    }
    // Premultiplied alpha keeps the hidden colours of transparent pixels from bleeding into the
    // edges during smooth scaling.
    return image.copy(cut)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray prepareProp(const PictureSource& source) {
    if (auto picture = animated(source)) {
        return animation(*picture,
                         [](const QImage& frame) { return std::optional<QImage>(atMostIconSide(frame)); });
    }
    auto opened = source.open();
    if (!opened) {
        throw Problem(Kind::unreadable);
    }
    QImageReader& reader = opened->reader();
    reader.setAutoTransform(true);
    // The decoder scales while reading, so a large photograph is never held at full size.
    if (reader.size().isValid()) {
        reader.setScaledSize(thumbnailSize(reader.size(), iconSide));
    }
    QImage thumbnail;
    if (!reader.read(&thumbnail) || thumbnail.isNull()) {
        throw Problem(Kind::unreadable);
    }
    // When the header gave no size, the read above was unscaled, so the limit is applied again
    // here.
    return stillWithinLimit(atMostIconSide(thumbnail));
}

// For a still, the crop counts in pixels of the upright image, since orientation is applied before
// cutting. A crop that misses the picture is reported as unreadable.
QByteArray prepareIcon(const PictureSource& source, const QRectF& crop) {
    if (auto picture = animated(source)) {
        return animation(*picture, [&crop](const QImage& frame) { return iconFrame(frame, crop); });
    }
    auto image = oriented(source, 0);
    if (!image) {
        throw Problem(Kind::unreadable);
    }
    auto frame = iconFrame(*image, crop);
    if (!frame) {
        throw Problem(Kind::unreadable);
    }
    return stillWithinLimit(*frame);
}

// Decodes the first image to measure it upright. Smaller squares fit too: 64×64 passes, 64×48
// doesn't. An unreadable source gives false instead of throwing.
bool fitsAsIcon(const PictureSource& source) {
    auto image = oriented(source, 0);
    return image && image->width() == image->height() && image->width() <= iconSide;
}

} // namespace velmorin::BackdropImage
