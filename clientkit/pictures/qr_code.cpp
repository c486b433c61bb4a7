#include "clientkit/pictures/qr_code.hpp"

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace velmorin::QRCode {
namespace {

struct CodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Larger images than this help no reader and could exhaust memory with an absurd scale.
constexpr double largestSide = 16384;

} // namespace

std::optional<Modules> modules(std::string_view text) {
    // Version 0 asks for the smallest version that holds the bytes, in 8-bit mode.
    std::unique_ptr<QRcode, CodeFree> code(QRcode_encodeData(
        static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
    if (!code) {
        return std::nullopt;
    }
    Modules result{code->width, std::vector<bool>(static_cast<std::size_t>(code->width) * code->width)};
    for (std::size_t i = 0; i < result.dark.size(); ++i) {
        // The lowest bit of each byte is the module's colour; the others describe its role.
        result.dark[i] = (code->data[i] & 1) != 0;
    }
    return result;
}

std::optional<QImage> image(std::string_view text, double scale) {
    auto code = modules(text);
    const int withBorder = code ? code->side + 2 * quietZone : 0;
    if (!code || !std::isfinite(scale) || scale <= 0 || withBorder * scale > largestSide) {
        return std::nullopt;
    }
    const int side = static_cast<int>(std::floor(withBorder * scale));
    if (side < withBorder) {
        return std::nullopt;
    }
    QImage result(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* line = result.scanLine(y);
        const int row = static_cast<int>(y / scale) - quietZone;
        for (int x = 0; x < side; ++x) {
            const int column = static_cast<int>(x / scale) - quietZone;
            const bool inside = row >= 0 && row < code->side && column >= 0 && column < code->side;
            line[x] = inside && code->isDark(column, row) ? 0 : 255;
        }
    }
    return result;
}

} // namespace velmorin::QRCode
