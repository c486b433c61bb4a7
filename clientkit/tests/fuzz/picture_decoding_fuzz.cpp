// libFuzzer target for decoding pictures from elsewhere: every format the program reads (the image
// plugins, the HEIC reader of our own, the GIF delays we read ourselves), within the decode bounds. Any
// bytes must end in a picture or nothing, never a crash, a leak or memory past the bounds.
#include "clientkit/pictures/decoded_picture.hpp"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace velmorin;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodeBounds bounds{.mostFrames = 20, .pixelBudget = 4 * 1024 * 1024};
    const auto picture = DecodedPicture::decode(PictureSource::bytes(bytes), bounds);
    if (picture) {
        // The bounds hold: a first frame and no more than the cap, each with its delay.
        if (picture->frames().empty() || static_cast<int>(picture->frames().size()) > bounds.mostFrames ||
            picture->delays().size() != picture->frames().size()) {
            std::abort();
        }
        (void)picture->frame(1.5);
    }
    return 0;
}
