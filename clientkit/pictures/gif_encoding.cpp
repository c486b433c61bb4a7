// Animated GIFs through giflib: Qt reads GIFs but cannot write them.
#include "clientkit/pictures/picture_encoding.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace velmorin {
namespace {

constexpr int paletteSize = 256;
// A pixel at least this opaque is drawn; anything fainter becomes the transparent index.
constexpr int opaqueAlpha = 128;

// One index per pixel, row by row from the top. Empty indexes mean that no palette could be made,
// or that the frame has no pixels; putFrame fails on both.
struct IndexedFrame {
    std::vector<GifByteType> indexes;
    std::vector<GifColorType>
        palette; // always paletteSize entries, as a GIF colour table must be a power of two
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

bool isOpaque(QRgb pixel) {
    return qAlpha(pixel) >= opaqueAlpha;
}

// A frame with few colours keeps them exactly; otherwise giflib's median cut picks them.
IndexedFrame indexed(const QImage& frame) {
    const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32);
    const int count = pixels.width() * pixels.height();
    const auto* argb = reinterpret_cast<const QRgb*>(pixels.constBits());
    // Rows are packed: a 32-bit image's lines are whole words with no padding.
    IndexedFrame result{std::vector<GifByteType>(count),
                        std::vector<GifColorType>(paletteSize, GifColorType{0, 0, 0})};
    const bool anyTransparent = std::any_of(argb, argb + count, [](QRgb pixel) { return !isOpaque(pixel); });
    // With any faint pixel, entry 255 is kept for transparency, which leaves 255 colours at 0 to
    // 254; a fully opaque frame may use all 256.
    const int colours = anyTransparent ? paletteSize - 1 : paletteSize;
    if (anyTransparent) {
        result.transparentIndex = paletteSize - 1;
    }

    std::unordered_map<QRgb, int> exact;
    // Stops once there is one colour too many, so a photograph is seldom scanned in full: with 256
    // allowed, the 257th distinct colour ends it.
    for (int i = 0; i < count && static_cast<int>(exact.size()) <= colours; ++i) {
        if (isOpaque(argb[i])) {
            // The size before the insert becomes a new colour's index; a repeated colour keeps its
            // first. Alpha is forced to full so that one colour at alpha 200 and 255 shares an
            // entry, and the lookup below must mask the same way.
            exact.emplace(argb[i] | 0xff000000u, static_cast<int>(exact.size()));
        }
    }
    if (static_cast<int>(exact.size()) <= colours) {
        for (const auto& [colour, index] : exact) {
            result.palette[index] =
                GifColorType{static_cast<GifByteType>(qRed(colour)), static_cast<GifByteType>(qGreen(colour)),
                             static_cast<GifByteType>(qBlue(colour))};
        }
        for (int i = 0; i < count; ++i) {
            result.indexes[i] = isOpaque(argb[i]) ? exact.at(argb[i] | 0xff000000u) : result.transparentIndex;
        }
        return result;
    }

    // Only opaque pixels reach the quantizer, so colours hidden under transparent ones take up no
    // palette entries. With gaps removed they no longer form a rectangle, hence one long row.
    std::vector<GifByteType> red, green, blue;
    for (int i = 0; i < count; ++i) {
        if (isOpaque(argb[i])) {
            red.push_back(qRed(argb[i]));
            green.push_back(qGreen(argb[i]));
            blue.push_back(qBlue(argb[i]));
        }
    }
    std::vector<GifByteType> opaqueIndexes(red.size());
    // Goes in as the most colours allowed and comes back as the number made.
    int made = colours;
    if (GifQuantizeBuffer(static_cast<unsigned>(red.size()), 1, &made, red.data(), green.data(), blue.data(),
                          opaqueIndexes.data(), result.palette.data()) == GIF_ERROR) {
        return {};
    }
    // Indexes are used up in the order the pixels were collected: opaque, faint, opaque with
    // indexes 7 and 9 becomes 7, 255, 9.
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        result.indexes[i] = isOpaque(argb[i]) ? opaqueIndexes[next++] : result.transparentIndex;
    }
    return result;
}

// The write callback; giflib takes a count other than the length as a failed write.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Serves the early returns, where the result is already a failure and the closing error adds
// nothing.
struct GifWriterCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

bool putLoopForever(GifFileType* gif) {
    static constexpr GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1 holds the loop count, little-endian; 0 loops for ever.
    static constexpr GifByteType loop[] = {1, 0, 0};
    // The trailer ends the chain of sub-blocks; without it a reader would take the following
    // records for more of this extension.
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putFrame(GifFileType* gif, const QImage& frame, double delay, bool clearBetweenFrames) {
    IndexedFrame pixels = indexed(frame);
    if (pixels.indexes.empty()) {
        return false;
    }
    GraphicsControlBlock control{};
    // Background disposal clears the frame's area before the next one is drawn; otherwise the next
    // is drawn over it.
    control.DisposalMode = clearBetweenFrames ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // Hundredths of a second in a 16-bit field: 0.1 s becomes 10, 0.004 s rounds to 0, and 700 s
    // is held at 65535.
    control.DelayTime = static_cast<int>(std::clamp(std::lround(delay * 100.0), 0L, 65535L));
    control.TransparentColor = pixels.transparentIndex;
    GifByteType extension[4];
    const std::size_t extensionLength = EGifGCBToExtension(&control, extension);
    ColorMapObject* palette = GifMakeMapObject(paletteSize, pixels.palette.data());
    if (palette == nullptr) {
        return false;
    }
    // The control block applies to the image after it, so it has to be written first.
    const bool written = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength),
                                          extension) == GIF_OK &&
                         EGifPutImageDesc(gif, 0, 0, frame.width(), frame.height(), false, palette) == GIF_OK;
    // giflib keeps its own copy of the palette, so this one is freed whether or not the writes
    // succeeded.
    GifFreeMapObject(palette);
    if (!written) {
        return false;
    }
    for (int row = 0; row < frame.height(); ++row) {
        if (EGifPutLine(gif, pixels.indexes.data() + std::size_t(row) * frame.width(), frame.width()) !=
            GIF_OK) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QByteArray> encodeAnimatedGif(const std::vector<QImage>& frames,
                                            const std::vector<double>& delays) {
    if (frames.empty() || frames.size() != delays.size()) {
        return std::nullopt;
    }
    // The two sides may come from different frames: 100×50 and 60×80 need a 100×80 screen. Each
    // frame is placed at its top left corner.
    int width = 0;
    int height = 0;
    bool anyAlpha = false;
    for (const QImage& frame : frames) {
        width = std::max(width, frame.width());
        height = std::max(height, frame.height());
        anyAlpha = anyAlpha || frame.hasAlphaChannel();
    }
    // Declared before the handle so that it is destroyed after it: closing on an early return can
    // still append here.
    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, GifWriterCloser> gif(EGifOpen(&bytes, appendBytes, &error));
    if (!gif) {
        return std::nullopt;
    }
    // Has to come before the screen description, which writes the header; control blocks and the
    // loop extension belong to GIF89a.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) != GIF_OK || !putLoopForever(gif.get())) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
        // Transparent parts of a frame must not show the frame before it.
        if (!putFrame(gif.get(), pixelsOnly(frames[index]), delays[index], anyAlpha)) {
            return std::nullopt;
        }
    }
    // Closing writes the final record and can fail, so the result is checked here. Releasing the
    // handle first keeps the deleter from closing it a second time.
    GifFileType* finished = gif.release();
    if (EGifCloseFile(finished, &error) != GIF_OK) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace velmorin
