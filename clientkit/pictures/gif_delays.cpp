/*
 * Walks a GIF's records through giflib and collects the delay written for each image, without
 * decompressing any pixels. giflib pulls its input from the caller's bytes through a read
 * callback, whose position lives in a small struct. The loop holds a control block's delay until
 * the next image takes it, then steps past the remaining sub-blocks so that giflib stands at the
 * start of a record again. Damage ends the walk, and the delays gathered so far are returned.
 */
#include "clientkit/pictures/gif_delays.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmorin {
namespace {

// Refers to the caller's bytes without copying, so both must outlive the giflib handle.
struct Input {
    const QByteArray& bytes;
    qsizetype offset = 0;
};

int readBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<Input*>(gif->UserData);
    // Near the end this is less than was asked, then 0; giflib takes a short read as an error.
    const auto count = static_cast<int>(std::min<qsizetype>(length, input->bytes.size() - input->offset));
    std::memcpy(out, input->bytes.constData() + input->offset, static_cast<std::size_t>(count));
    input->offset += count;
    return count;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Reads past the rest of an extension or of an image's compressed data.
template <class Next> bool skipBlocks(GifByteType* block, Next next) {
    // giflib sets the block to null at the empty sub-block that ends the chain.
    while (block != nullptr) {
        if (next(&block) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<int> gifFrameDelays(const QByteArray& gif, int mostImages) {
    std::vector<int> delays;
    Input input{gif};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&input, readBytes, &error));
    if (!file) {
        return delays;
    }
    GifFileType* reader = file.get();
    // A control block describes only the image that follows it.
    int pending = -1;
    while (static_cast<int>(delays.size()) < mostImages) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(reader, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) {
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(reader, &code, &extension) == GIF_ERROR) {
                break;
            }
            GraphicsControlBlock control{};
            if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr && extension[0] == 4 &&
                DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK) {
                // GIF delays count hundredths of a second: 5 becomes 50 ms. A recorded 0 stays 0,
                // distinct from -1.
                pending = control.DelayTime * 10;
            }
            if (!skipBlocks(extension,
                            [reader](GifByteType** next) { return DGifGetExtensionNext(reader, next); })) {
                break;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            // The image counts even when its pixels are cut short: a lenient decoder still shows it.
            delays.push_back(pending);
            // Reset so that one control block of 5 followed by two images gives 50, -1.
            pending = -1;
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetImageDesc(reader) == GIF_ERROR ||
                DGifGetCode(reader, &codeSize, &block) == GIF_ERROR) {
                break;
            }
            if (!skipBlocks(block, [reader](GifByteType** next) { return DGifGetCodeNext(reader, next); })) {
                break;
            }
        } else {
            break;
        }
    }
    return delays;
}

} // namespace velmorin
