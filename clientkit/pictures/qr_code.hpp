#pragma once
// Text as a QR code at error-correction level M, in the smallest version that holds it.
#include <QImage>

#include <optional>
#include <string_view>
#include <vector>

namespace velmorin::QRCode {

// The light border around the code, in modules, that readers need.
constexpr int quietZone = 4;

// The code's modules without the border, row by row; true is dark.
struct Modules {
    int side = 0;
    std::vector<bool> dark;

    bool isDark(int x, int y) const { return dark[static_cast<std::size_t>(y) * side + x]; }
};

// The modules for the text's UTF-8 bytes; nothing when the text is too long for a code.
std::optional<Modules> modules(std::string_view text);
// The code with its border, each module a square of `scale` × `scale` pixels, dark on light and
// unsmoothed; nothing when no code can be made or the scale is not a positive size.
std::optional<QImage> image(std::string_view text, double scale);

} // namespace velmorin::QRCode
