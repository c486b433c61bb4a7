#include "app/widgets/pictures/image_blur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmorin::ImageBlur {
namespace {

// Box widths whose three passes give a standard deviation of `sigma` (the usual split into two
// sizes so the sum of variances comes out right).
std::array<int, 3> boxes(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double wanted =
        (12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(wanted));
    std::array<int, 3> sizes{};
    for (int pass = 0; pass < 3; ++pass) {
        sizes[static_cast<std::size_t>(pass)] = pass < lowerCount ? lower : upper;
    }
    return sizes;
}

// One running-sum box pass over `count` pixels `stride` apart into `count` pixels side by side, for the
// four channels at once; the edges are treated as transparent so a shadow fades out instead of
// smearing its border colour.
void boxPass(const QRgb* from, int stride, QRgb* to, int count, int half) {
    std::array<long, 4> sum{};
    const auto add = [&](QRgb pixel, long sign) {
        sum[0] += sign * qAlpha(pixel);
        sum[1] += sign * qRed(pixel);
        sum[2] += sign * qGreen(pixel);
        sum[3] += sign * qBlue(pixel);
    };
    const long width = 2L * half + 1;
    for (int i = 0; i <= half && i < count; ++i) {
        add(from[i * stride], 1);
    }
    for (int i = 0; i < count; ++i) {
        const auto mean = [&](std::size_t channel) {
            return static_cast<int>((sum[channel] + width / 2) / width);
        };
        to[i] = qRgba(mean(1), mean(2), mean(3), mean(0));
        const int entering = i + half + 1;
        const int leaving = i - half;
        if (entering < count) {
            add(from[entering * stride], 1);
        }
        if (leaving >= 0) {
            add(from[leaving * stride], -1);
        }
    }
}

} // namespace

QImage blurred(const QImage& image, double radius) {
    const double sigma = radius / 2 * image.devicePixelRatio();
    if (image.isNull() || sigma < 0.1) {
        return image;
    }
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = work.width();
    const int height = work.height();
    std::vector<QRgb> scratch(static_cast<std::size_t>(std::max(width, height)));
    for (const int size : boxes(sigma)) {
        const int half = (size - 1) / 2;
        if (half == 0) {
            continue;
        }
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(work.scanLine(y));
            boxPass(line, 1, scratch.data(), width, half);
            std::copy_n(scratch.data(), width, line);
        }
        auto* pixels = reinterpret_cast<QRgb*>(work.bits());
        const int stride = static_cast<int>(work.bytesPerLine() / sizeof(QRgb));
        for (int x = 0; x < width; ++x) {
            boxPass(pixels + x, stride, scratch.data(), height, half);
            for (int y = 0; y < height; ++y) {
                pixels[static_cast<std::ptrdiff_t>(y) * stride + x] = scratch[static_cast<std::size_t>(y)];
            }
        }
    }
    return work;
}

} // namespace velmorin::ImageBlur
