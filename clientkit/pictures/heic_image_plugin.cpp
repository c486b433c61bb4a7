#include "clientkit/pictures/heic_image_plugin.hpp"

#include "clientkit/pictures/heif_canvas.hpp"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QSemaphore>
#include <QSize>
#include <QVariant>

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace velmorin {
namespace {

// Major brands of HEIF files whose images are HEVC-coded (and the generic image brands).
constexpr std::array<std::string_view, 8> heicBrands = {"heic", "heix", "hevc", "hevx",
                                                        "heim", "heis", "mif1", "msf1"};

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// No side of any image in the file may reach this: libheif refuses such a file as it reads it.
constexpr int longestSide = 16384;
// The decoder needs several times the finished picture while it works (the coded planes, a canvas, the
// colour conversion), so decodes run a few at a time whichever thread asks.
constexpr int decodesAtOnce = 2;

QSemaphore& decodeSlots() {
    static QSemaphore free(decodesAtOnce);
    return free;
}

// Whether a picture of `pixels` pixels at four bytes each stays within the readers' allocation limit
// (none set: any).
bool withinAllocationLimit(uint64_t pixels) {
    const int megabytes = QImageReader::allocationLimit();
    return megabytes <= 0 || pixels <= (static_cast<uint64_t>(megabytes) << 20) / 4;
}

} // namespace

// The whole file stays in memory while the context reads from it without copying.
struct HeicImageHandler::Decoder {
    QByteArray bytes;
    std::unique_ptr<heif_context, ContextFree> context{heif_context_alloc()};
    std::unique_ptr<heif_image_handle, HandleRelease> primary;
};

HeicImageHandler::HeicImageHandler() = default;
HeicImageHandler::~HeicImageHandler() = default;

bool HeicImageHandler::canRead(QIODevice* device) {
    if (device == nullptr) {
        return false;
    }
    const QByteArray head = device->peek(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp") {
        return false;
    }
    const std::string_view brand(head.constData() + 8, 4);
    for (std::string_view known : heicBrands) {
        if (brand == known) {
            return true;
        }
    }
    return false;
}

bool HeicImageHandler::canRead() const {
    if (decoder_ != nullptr || canRead(device())) {
        setFormat("heic");
        return true;
    }
    return false;
}

bool HeicImageHandler::load() const {
    if (decoder_ != nullptr) {
        return decoder_->primary != nullptr;
    }
    decoder_ = std::make_unique<Decoder>();
    if (!canRead(device()) || decoder_->context == nullptr) {
        return false;
    }
    decoder_->bytes = device()->readAll();
    heif_context_set_maximum_image_size_limit(decoder_->context.get(), longestSide);
    if (heif_context_read_from_memory_without_copy(decoder_->context.get(), decoder_->bytes.constData(),
                                                   static_cast<size_t>(decoder_->bytes.size()), nullptr)
            .code != heif_error_Ok) {
        return false;
    }
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(decoder_->context.get(), &handle).code != heif_error_Ok) {
        return false;
    }
    decoder_->primary.reset(handle);
    return true;
}

bool HeicImageHandler::fitsBeforeDecoding() const {
    heif_image_handle* handle = decoder_->primary.get();
    const auto area = [](int width, int height) {
        return static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    };
    // The image as shown and as stored, and every canvas a grid or overlay in the file asks for: the
    // decoder allocates each before the allocation limit could see the picture.
    const uint64_t declared =
        std::max(area(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)),
                 area(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle)));
    const std::optional<uint64_t> canvas = HeifCanvas::largestDerived(
        std::string_view(decoder_->bytes.constData(), static_cast<std::size_t>(decoder_->bytes.size())));
    return canvas && withinAllocationLimit(std::max(declared, *canvas));
}

bool HeicImageHandler::read(QImage* image) {
    if (!load() || !fitsBeforeDecoding()) {
        return false;
    }
    decodeSlots().acquire();
    const QSemaphoreReleaser slot(decodeSlots());
    heif_image_handle* handle = decoder_->primary.get();
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image* decodedImage = nullptr;
    if (heif_decode_image(handle, &decodedImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok) {
        return false;
    }
    std::unique_ptr<heif_image, ImageRelease> decoded(decodedImage);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    QImage result;
    // The reader's allocation limit holds here as for the built-in formats.
    if (plane == nullptr ||
        !allocateImage(QSize(width, height), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
                       &result)) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    for (int row = 0; row < height; ++row) {
        std::memcpy(result.scanLine(row), plane + static_cast<std::ptrdiff_t>(row) * stride, rowBytes);
    }
    *image = std::move(result);
    return true;
}

QVariant HeicImageHandler::option(ImageOption option) const {
    if (option != Size || !load()) {
        return {};
    }
    return QSize(heif_image_handle_get_width(decoder_->primary.get()),
                 heif_image_handle_get_height(decoder_->primary.get()));
}

bool HeicImageHandler::supportsOption(ImageOption option) const {
    return option == Size;
}

QImageIOPlugin::Capabilities HeicImagePlugin::capabilities(QIODevice* device,
                                                           const QByteArray& format) const {
    if (format == "heic" || format == "heif") {
        return CanRead;
    }
    if (!format.isEmpty() || device == nullptr || !device->isOpen()) {
        return {};
    }
    return HeicImageHandler::canRead(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler* HeicImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new HeicImageHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

} // namespace velmorin
