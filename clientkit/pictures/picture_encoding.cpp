#include "clientkit/pictures/picture_encoding.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

namespace velmorin {
namespace {

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(pixelsOnly(image))) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QImage pixelsOnly(const QImage& image) {
    QImage converted =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (converted.colorSpace().isValid() && converted.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        converted.convertToColorSpace(QColorSpace::SRgb);
    }
    // An image made over the bare pixel buffer has no text, profile or resolution of the source;
    // copying it gives it a buffer of its own.
    const QImage bare(converted.constBits(), converted.width(), converted.height(), converted.bytesPerLine(),
                      converted.format());
    return bare.copy();
}

std::optional<QByteArray> encodeJpeg(const QImage& image, int quality) {
    return encode(image, "jpeg", quality);
}

std::optional<QByteArray> encodePng(const QImage& image) {
    return encode(image, "png", -1);
}

} // namespace velmorin
