#pragma once
// A still or animated picture decoded into its frames and how long each stays. The frame to show
// comes from the clock, so every view of one picture shows the same frame at the same moment.
#include "clientkit/pictures/picture_source.hpp"

#include <QImage>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmorin {

// How much a decode may take. The frame cap holds for every picture; the pixel budget keeps a picture
// from elsewhere from filling memory with large frames: a first frame whose header claims more is read
// scaled down to fit when its format can do that cheaply, and otherwise refused before it is decoded.
struct DecodeBounds {
    int mostFrames = 100;
    int64_t pixelBudget = 64 * 1024 * 1024;
    // The only formats decoded, by the reader's names ("gif", "png"); empty: any it knows.
    std::vector<QByteArray> formats;
};

class DecodedPicture {
public:
    // Frames with no recorded delay, or one too short to see, stay this long (seconds).
    static constexpr double defaultDelay = 0.1;
    static constexpr double shortestDelay = 0.02;

    // The picture's frames at full size, each with its own delay; nothing when no frame decodes.
    static std::optional<DecodedPicture> decode(const PictureSource& source, const DecodeBounds& bounds = {});
    // The delay in seconds for a frame whose container recorded `milliseconds` (none: 0 or less).
    static double frameDelay(int milliseconds);

    const std::vector<QImage>& frames() const { return frames_; }
    const std::vector<double>& delays() const { return delays_; }
    double duration() const { return duration_; }
    bool isAnimated() const { return frames_.size() > 1; }
    const QImage& first() const { return frames_.front(); }

    // Which frame shows `seconds` into the endless loop; a negative time shows the first.
    std::size_t frameIndex(double seconds) const;
    const QImage& frame(double seconds) const { return frames_[frameIndex(seconds)]; }
    // When, on the same clock, the frame shown at `seconds` gives way to another; nothing for a picture
    // that never changes. Views repaint then, and not before.
    std::optional<double> nextFrameChange(double seconds) const;

private:
    DecodedPicture() = default;
    std::vector<QImage> frames_;
    std::vector<double> delays_;
    double duration_ = 0;
};

// The animation clock: seconds since 1 January 2001 UTC, the same for every view in the process.
double animationSeconds(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace velmorin
