#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/gif_delays.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

// Seconds from the Unix epoch to 1 January 2001 UTC.
constexpr double clockEpochOffset = 978'307'200.0;

} // namespace

double DecodedPicture::frameDelay(int milliseconds) {
    const double seconds = milliseconds / 1000.0;
    return seconds < shortestDelay ? defaultDelay : seconds;
}

std::optional<DecodedPicture> DecodedPicture::decode(const PictureSource& source, const DecodeBounds& bounds) {
    auto opened = source.open();
    if (!opened) {
        return std::nullopt;
    }
    QImageReader& reader = opened->reader();
    const int count = std::clamp(opened->imageCount(), 1, std::max(1, bounds.mostFrames));
    // Frame i keeps the delay that source image i records, whichever frames fail to decode.
    const bool isGif = reader.format() == "gif";
    const std::vector<int> gifDelays = isGif ? gifFrameDelays(source.contents(), count) : std::vector<int>();
    DecodedPicture picture;
    int64_t pixels = 0;
    for (int index = 0; index < count; ++index) {
        QImage frame;
        // A frame that fails is left out together with its delay, so every later frame keeps its own.
        if (!reader.read(&frame) || frame.isNull()) {
            continue;
        }
        const int64_t framePixels = int64_t{frame.width()} * frame.height();
        if (!picture.frames_.empty() && pixels + framePixels > bounds.pixelBudget) {
            break;
        }
        pixels += framePixels;
        picture.frames_.push_back(std::move(frame));
        const auto position = static_cast<std::size_t>(index);
        const int recorded = !isGif ? reader.nextImageDelay() : position < gifDelays.size() ? gifDelays[position] : -1;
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
