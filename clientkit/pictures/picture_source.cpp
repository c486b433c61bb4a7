#include "clientkit/pictures/picture_source.hpp"

#include <QFile>
#include <QtPlugin>

#include <algorithm>

// Our HEIC reader is linked in rather than installed, so every reader in the process finds it.
Q_IMPORT_PLUGIN(HeicImagePlugin)

namespace velmorin {
namespace {

// A single frame may not need more than this (a 32-megapixel picture at four bytes a pixel): larger
// claims in a header are refused before anything is allocated.
constexpr int frameAllocationLimitMegabytes = 128;

void configure(QImageReader& reader) {
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(frameAllocationLimitMegabytes);
    reader.setAutoTransform(false);
}

} // namespace

OpenedPicture::OpenedPicture(const QString& path) : reader_(path) {
    configure(reader_);
}

OpenedPicture::OpenedPicture(const QByteArray& bytes) {
    buffer_.setData(bytes);
    buffer_.open(QIODevice::ReadOnly);
    reader_.setDevice(&buffer_);
    configure(reader_);
}

int OpenedPicture::imageCount() {
    return std::max(1, reader_.imageCount());
}

std::unique_ptr<OpenedPicture> PictureSource::open() const {
    auto opened =
        std::visit([](const auto& where) { return std::make_unique<OpenedPicture>(where); }, where_);
    if (!opened->reader().canRead()) {
        return nullptr;
    }
    return opened;
}

QByteArray PictureSource::contents() const {
    if (const auto* bytes = std::get_if<QByteArray>(&where_)) {
        return *bytes;
    }
    QFile file(std::get<QString>(where_));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velmorin
