/*
 * Reads an image's format and pixel size from its leading bytes, without decoding the picture, and
 * recognises fonts by their first four bytes. Skins::imageInfo tests the signatures and hands JPEG
 * data to jpegInfo, which has to walk the segments to find the size. The byte helpers don't check
 * bounds; their callers do.
 */
#include "protocol/packages/skins/skins.hpp"

#include <algorithm>

namespace velmorin {
namespace {

int64_t big16(ByteView b, std::size_t at) {
    return b[at] << 8 | b[at + 1];
}
int64_t big32(ByteView b, std::size_t at) {
    // Widening before the shift keeps a top byte of 0x80 or more from turning the result negative.
    return int64_t{b[at]} << 24 | int64_t{b[at + 1]} << 16 | int64_t{b[at + 2]} << 8 | b[at + 3];
}
int64_t little16(ByteView b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

bool startsWith(ByteView data, std::initializer_list<uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

std::optional<Skins::ImageInfo> jpegInfo(ByteView b) {
    std::size_t at = 2;
    // Ten bytes cover the furthest read below, at + 8. Each branch that continues moves `at`
    // forward, even for a segment length of 0, so the loop ends.
    while (b.size() >= at + 10 && b[at] == 0xFF) {
        const uint8_t marker = b[at + 1];
        if (marker == 0xD8) {
            at += 2;
        } else if (marker == 0xFF) {
            at += 1;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // In a frame header the height comes before the width.
            return Skins::ImageInfo{Skins::ImageFormat::jpeg, big16(b, at + 7), big16(b, at + 5)};
        } else if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
        } else {
            // The stored length counts its own two bytes but not the marker's two, hence the 2
            // added.
            at += 2 + static_cast<std::size_t>(big16(b, at + 2));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Skins::ImageInfo> Skins::imageInfo(ByteView data) {
    // A JPEG whose frame header lies beyond the first 65,536 bytes gives nothing.
    const ByteView b = data.first(std::min<std::size_t>(data.size(), 65'536));
    if (b.size() >= 24 && startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) && b[12] == 'I' &&
        b[13] == 'H' && b[14] == 'D' && b[15] == 'R') {
        return ImageInfo{ImageFormat::png, big32(b, 16), big32(b, 20)};
    }
    if (b.size() < 4) {
        return std::nullopt;
    }
    if (b.size() >= 10 &&
        (startsWith(b, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(b, {'G', 'I', 'F', '8', '9', 'a'}))) {
        return ImageInfo{ImageFormat::gif, little16(b, 6), little16(b, 8)};
    }
    if (startsWith(b, {0xFF, 0xD8})) {
        return jpegInfo(b);
    }
    return std::nullopt;
}

bool Skins::isFont(ByteView data) {
    return startsWith(data, {0x00, 0x01, 0x00, 0x00}) || startsWith(data, {'t', 'r', 'u', 'e'}) ||
           startsWith(data, {'O', 'T', 'T', 'O'});
}

} // namespace velmorin
