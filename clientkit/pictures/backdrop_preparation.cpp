// Room backdrops: scaled by the decoder while reading, oriented, then the JPEG quality ladder.
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/pictures/picture_encoding.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin::BackdropImage {
namespace {

// Products like 1334 × (1000 ÷ 1334) land a hair below the whole number they stand for.
constexpr double wholeSlack = 1e-9;

// The slack lifts 999.9999999999 to 1000, which plain truncation would make 999; a true fraction
// such as 749.6 is still cut to 749.
int cutTowardZero(double value) {
    return static_cast<int>(std::trunc(value + wholeSlack));
}

} // namespace

// The longer side becomes exactly `longest` and the other is rounded in proportion: 4000 × 3000
// with 1333 gives 1333 × 1000. A very thin picture keeps at least one pixel across.
QSize thumbnailSize(QSize stored, int longest) {
    const int side = std::max(stored.width(), stored.height());
    if (side <= longest || side <= 0) {
        return stored;
    }
    const double factor = static_cast<double>(longest) / side;
    auto scaled = [&](int length) { return std::max(1, static_cast<int>(std::lround(length * factor))); };
    return stored.width() >= stored.height() ? QSize(longest, scaled(stored.height()))
                                             : QSize(scaled(stored.width()), longest);
}

// The tighter of the two bounds sets the factor for both sides. That factor exceeds 1 for an image
// smaller than both bounds, so prepare calls this only when a side is over.
QImage shrunkToBackdrop(const QImage& image) {
    const double factor = std::min(static_cast<double>(backdropWidth) / image.width(),
                                   static_cast<double>(backdropHeight) / image.height());
    const int width = cutTowardZero(image.width() * factor);
    const int height = cutTowardZero(image.height() * factor);
    if (width <= 0 || height <= 0) {
        return image;
    }
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QByteArray> firstJpegWithin(const QImage& image, std::size_t limit) {
    for (int quality : jpegQualities) {
        // No bytes here means the encoder failed, which throws at once; running out of qualities
        // returns nothing instead.
        auto bytes = encodeJpeg(image, quality);
        if (!bytes) {
            throw Problem(Problem::Kind::tooBig);
        }
        if (static_cast<std::size_t>(bytes->size()) <= limit) {
            return bytes;
        }
    }
    return std::nullopt;
}

QByteArray prepare(const PictureSource& source) {
    auto opened = source.open();
    if (!opened) {
        throw Problem(Problem::Kind::unreadable);
    }
    QImageReader& reader = opened->reader();
    const QSize stored = reader.size();
    // This also keeps the divisions below from meeting a zero side.
    if (!stored.isValid() || stored.isEmpty()) {
        throw Problem(Problem::Kind::unreadable);
    }
    // The 1.0 keeps small pictures from being enlarged. The stored size is measured before
    // orientation: 4000 × 3000 gives a scale of 1/3 and a longest side of 1333. Turned upright,
    // that thumbnail is 1000 × 1333, and shrunkToBackdrop makes it 750 × 1000.
    const double scale = std::min({1.0, static_cast<double>(backdropWidth) / stored.width(),
                                   static_cast<double>(backdropHeight) / stored.height()});
    const int longest = static_cast<int>(std::floor(std::max(stored.width(), stored.height()) * scale));
    // Both settings must precede read, which scales and turns the picture as it decodes.
    reader.setAutoTransform(true);
    reader.setScaledSize(thumbnailSize(stored, longest));
    QImage thumbnail;
    if (!reader.read(&thumbnail) || thumbnail.isNull()) {
        throw Problem(Problem::Kind::unreadable);
    }
    // A sideways photograph turns upright after scaling and can then be too high.
    if (thumbnail.width() > backdropWidth || thumbnail.height() > backdropHeight) {
        thumbnail = shrunkToBackdrop(thumbnail);
    }
    auto bytes = firstJpegWithin(thumbnail.convertToFormat(QImage::Format_RGB32));
    if (!bytes) {
        throw Problem(Problem::Kind::tooBig);
    }
    return *bytes;
}

} // namespace velmorin::BackdropImage
