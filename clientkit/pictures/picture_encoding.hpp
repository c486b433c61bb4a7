#pragma once
// Encoders for prepared pictures. Each writes the pixels alone: no text, colour profile, orientation or
// camera data of the source reaches the bytes.
#include <QByteArray>
#include <QImage>

#include <optional>
#include <vector>

namespace velmorin {

// The image's pixels in sRGB in a fresh image that carries nothing else of the source.
QImage pixelsOnly(const QImage& image);

// A one-image JPEG at `quality` (0–100); nothing when the encoder fails.
std::optional<QByteArray> encodeJpeg(const QImage& image, int quality);
// A one-image PNG; nothing when the encoder fails.
std::optional<QByteArray> encodePng(const QImage& image);
// A GIF that loops for ever, each frame shown for its delay in seconds (rounded to hundredths), at
// most 256 colours a frame with transparency as one colour index; nothing without frames or when
// the encoder fails.
std::optional<QByteArray> encodeAnimatedGif(const std::vector<QImage>& frames,
                                            const std::vector<double>& delays);

} // namespace velmorin
