#pragma once
// Prepares the pictures a member uploads to the service's media limits: room backdrops as JPEG,
// props and buddy icons as PNG (still) or looping GIF (animated). The camera's orientation is applied
// and nothing but pixels is written. Every failure throws a Problem; no partial bytes come back.
// Decoding can take a while for a large photograph: call these off the main thread.
#include "clientkit/pictures/picture_problem_message.hpp"
#include "clientkit/pictures/picture_source.hpp"
#include "protocol/records/media/media_info.hpp"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstddef>
#include <optional>

namespace velmorin::BackdropImage {

using Problem = PictureProblem;

// The service's media limits.
constexpr int backdropWidth = MediaInfo::maximumWidth;
constexpr int backdropHeight = MediaInfo::maximumHeight;
constexpr std::size_t backdropByteLimit = MediaInfo::maximumBytes;
constexpr int iconSide = MediaInfo::propMaximumSide;
constexpr std::size_t stillByteLimit = MediaInfo::propMaximumBytes;
constexpr std::size_t animatedByteLimit = MediaInfo::animatedPropMaximumBytes;
// JPEG qualities tried in turn, best first.
constexpr int jpegQualities[] = {85, 75, 60, 45};

// The room backdrop: at most 1600 × 1000 and 1 MiB, as JPEG.
QByteArray prepare(const PictureSource& source);
// A prop, or a buddy icon that needs no cropping: its longest side at most 128 (never enlarged), as PNG
// or, when animated, GIF.
QByteArray prepareProp(const PictureSource& source);
// A buddy icon cut to `crop` (pixels of the oriented picture for a still one) and stretched to
// 128 × 128, as PNG or GIF.
QByteArray prepareIcon(const PictureSource& source, const QRectF& crop);
// True when the picture can be an icon unchanged: square and at most 128 a side once oriented.
bool fitsAsIcon(const PictureSource& source);
// The image at `index` at full size with its orientation applied; the icon cropper measures on it.
std::optional<QImage> oriented(const PictureSource& source, int index = 0);

// The steps behind the above, for their tests and the benchmark.

// The first JPEG of the quality ladder within `limit` bytes, or nothing when even the last is larger.
std::optional<QByteArray> firstJpegWithin(const QImage& image, std::size_t limit = backdropByteLimit);
// The size the decoder scales to so that the longest side is at most `longest` (never enlarged).
QSize thumbnailSize(QSize stored, int longest);
// An oriented backdrop still wider than 1600 or higher than 1000, shrunk to fit.
QImage shrunkToBackdrop(const QImage& image);
// The crop widened to whole pixels and kept inside `image`, stretched to 128 × 128 premultiplied ARGB;
// nothing when no part of it lies inside.
std::optional<QImage> iconFrame(const QImage& image, const QRectF& crop);

} // namespace velmorin::BackdropImage
