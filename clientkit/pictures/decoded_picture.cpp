#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/gif_delays.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

// Seconds from the Unix epoch to 1 January 2001 UTC.
constexpr double clockEpochOffset = 978'307'200.0;

int64_t pixelsOf(QSize size) {
    return int64_t{size.width()} * size.height();
}

// The size the first frame is decoded at, as the header claims it. A GIF's frames are drawn onto the
// whole logical screen its header names, whatever size the reader reports for the first image.
QSize claimedSize(QImageReader& reader, const QByteArray& gif) {
    const QSize image = reader.size();
    if (gif.size() < 10) {
        return image;
    }
    const auto byte = [&](int at) { return static_cast<int>(static_cast<uint8_t>(gif[at])); };
    return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8).expandedTo(image);
}

// Whether the first frame can be read within the budget, by the size its header claims: one that claims
// more is read scaled down when the format scales while decoding (a JPEG), and refused otherwise, since
// scaling after decoding would have cost the whole frame first. A header that claims no size is read,
// and its frame checked once decoded.
bool fitFirstFrame(QImageReader& reader, QSize claimed, int64_t budget) {
    if (!claimed.isValid() || pixelsOf(claimed) <= budget) {
        return true;
    }
    if (!reader.supportsOption(QImageIOHandler::ScaledSize)) {
        return false;
    }
    const double factor = std::sqrt(static_cast<double>(budget) / static_cast<double>(pixelsOf(claimed)));
    const QSize scaled(std::max(1, static_cast<int>(claimed.width() * factor)),
                       std::max(1, static_cast<int>(claimed.height() * factor)));
    reader.setScaledSize(scaled);
    return true;
}

} // namespace

double DecodedPicture::frameDelay(int milliseconds) {
    const double seconds = milliseconds / 1000.0;
    return seconds < shortestDelay ? defaultDelay : seconds;
}

std::optional<DecodedPicture> DecodedPicture::decode(const PictureSource& source,
                                                     const DecodeBounds& bounds) {
    auto opened = source.open();
    if (!opened) {
        return std::nullopt;
    }
    QImageReader& reader = opened->reader();
    if (!bounds.formats.empty() &&
        std::find(bounds.formats.begin(), bounds.formats.end(), reader.format()) == bounds.formats.end()) {
        return std::nullopt;
    }
    const bool isGif = reader.format() == "gif";
    const QByteArray gif = isGif ? source.contents() : QByteArray();
    if (!fitFirstFrame(reader, claimedSize(reader, gif), bounds.pixelBudget)) {
        return std::nullopt;
    }
    const int count = std::clamp(opened->imageCount(), 1, std::max(1, bounds.mostFrames));
    // Frame i keeps the delay that source image i records, whichever frames fail to decode.
    const std::vector<int> gifDelays = isGif ? gifFrameDelays(gif, count) : std::vector<int>();
    DecodedPicture picture;
    int64_t pixels = 0;
    for (int index = 0; index < count; ++index) {
        QImage frame;
        // A frame that fails is left out together with its delay, so every later frame keeps its own.
        if (!reader.read(&frame) || frame.isNull()) {
            continue;
        }
        const int64_t framePixels = int64_t{frame.width()} * frame.height();
        if (pixels + framePixels > bounds.pixelBudget) {
            break;
        }
        pixels += framePixels;
        picture.frames_.push_back(std::move(frame));
        const auto position = static_cast<std::size_t>(index);
        const int recorded = !isGif                        ? reader.nextImageDelay()
                             : position < gifDelays.size() ? gifDelays[position]
                                                           : -1;
        picture.delays_.push_back(frameDelay(recorded));
    }
    if (picture.frames_.empty()) {
        return std::nullopt;
    }
    for (double delay : picture.delays_) {
        picture.duration_ += delay;
    }
    return picture;
}

std::size_t DecodedPicture::frameIndex(double seconds) const {
    if (frames_.size() == 1 || !(duration_ > 0)) {
        return 0;
    }
    double position = std::fmod(seconds, duration_);
    for (std::size_t index = 0; index < delays_.size(); ++index) {
        if (position < delays_[index]) {
            return index;
        }
        position -= delays_[index];
    }
    // Rounding can leave a sliver at the very end of the loop.
    return frames_.size() - 1;
}

std::optional<double> DecodedPicture::nextFrameChange(double seconds) const {
    if (frames_.size() == 1 || !(duration_ > 0)) {
        return std::nullopt;
    }
    // Before the clock's start the first frame stands until the first loop's first change.
    if (seconds < 0) {
        return delays_.front();
    }
    const double position = std::fmod(seconds, duration_);
    double end = 0;
    for (const double delay : delays_) {
        end += delay;
        if (position < end) {
            return seconds + (end - position);
        }
    }
    return seconds + (duration_ - position);
}

double animationSeconds(std::chrono::system_clock::time_point now) {
    const auto sinceUnixEpoch = std::chrono::duration<double>(now.time_since_epoch());
    return sinceUnixEpoch.count() - clockEpochOffset;
}

} // namespace velmorin
