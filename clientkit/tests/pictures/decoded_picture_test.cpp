/*
 * Decodes animated and still pictures and checks the frames and delays, the clock that picks a
 * frame, and the bounds that end a decode early or refuse it. Time is in seconds and wraps at the
 * duration, the sum of the delays. nextFrameChange has to agree with frameIndex: it gives the
 * moment at which the other's answer changes. A refused or failed decode is an empty optional,
 * which the helper decoded turns into an exception so that a test can go straight to the picture.
 */
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::animatedGif;

DecodedPicture decoded(const QString& path, const DecodeBounds& bounds = {}) {
    auto picture = DecodedPicture::decode(PictureSource::file(path), bounds);
    if (!picture) {
        throw std::runtime_error("no picture decoded from " + path.toStdString());
    }
    return *picture;
}

TEST(DecodedPicture, ShortOrMissingDelaysPlayForATenth) {
    // The delays are given in hundredths of a second: 0 and 1 are both replaced by 0.1 s, while 5
    // is kept as 0.05 s.
    const DecodedPicture picture = decoded(animatedGif("delays", 3, {0, 1, 5}));
    ASSERT_EQ(picture.frames().size(), 3u);
    EXPECT_EQ(picture.delays(), (std::vector<double>{0.1, 0.1, 0.05}));
    EXPECT_DOUBLE_EQ(picture.duration(), 0.25);
    EXPECT_TRUE(picture.isAnimated());

    // A frame without a delay after one with a long delay does not inherit it.
    EXPECT_EQ(decoded(animatedGif("long-then-none", 2, {50, 0})).delays(), (std::vector<double>{0.5, 0.1}));
}

TEST(DecodedPicture, TheFrameComesFromTheClockAndLoops) {
    const DecodedPicture picture = decoded(animatedGif("clock", 3, {0, 1, 5}));
    // The frames start at 0, 0.1 and 0.2 and the loop ends at 0.25, so 0.27 is 0.02 into the
    // second round. Times before zero don't wrap: -0.1 would otherwise land on 0.15, which is
    // frame 1.
    const struct {
        double seconds;
        std::size_t frame;
    } cases[] = {{0.0, 0},  {0.05, 0}, {0.1, 1}, {0.22, 2}, {0.27, 0}, {0.25 * 4000 + 0.15, 1},
                 {-0.1, 0}, {-3.0, 0}};
    for (const auto& test : cases) {
        EXPECT_EQ(picture.frameIndex(test.seconds), test.frame) << test.seconds;
    }
    EXPECT_EQ(picture.frame(0.22), picture.frames()[2]);
    // 2001-01-01 00:00:10 UTC is ten seconds on the animation clock.
    EXPECT_DOUBLE_EQ(
        animationSeconds(std::chrono::system_clock::time_point(std::chrono::seconds(978'307'210))), 10.0);
}

TEST(DecodedPicture, TheNextFrameChangeIsWhereTheShownFrameEnds) {
    const DecodedPicture picture = decoded(animatedGif("changes", 3, {0, 1, 5}));
    // For example, 1000.27 is 0.02 into a round that began at 1000.25, so frame 0 ends at 1000.35.
    for (const double seconds : {0.0, 0.05, 0.1, 0.22, 0.249, 1000.27, 7.3e8 + 0.13}) {
        const double change = *picture.nextFrameChange(seconds);
        EXPECT_GT(change, seconds);
        // The moments just before and just after the change must show different frames. The margin
        // grows a little with the clock and stays well above the gap between neighbouring doubles,
        // about 1.2e-7 near 7.3e8.
        EXPECT_EQ(picture.frameIndex(change - 1e-6 * (1 + seconds * 1e-9)), picture.frameIndex(seconds))
            << seconds;
        EXPECT_NE(picture.frameIndex(change + 1e-6 * (1 + seconds * 1e-9)), picture.frameIndex(seconds))
            << seconds;
    }
    // Before zero the first frame is shown, and it lasts until its normal end at 0.1. A single
    // frame has no change to wait for, so the result is empty.
    EXPECT_DOUBLE_EQ(*picture.nextFrameChange(-5.0), 0.1);
    EXPECT_FALSE(decoded(animatedGif("one", 1, {5})).nextFrameChange(3.0));
}

TEST(DecodedPicture, AtMostAHundredFramesAndAPixelBudgetForEveryFrame) {
    EXPECT_EQ(decoded(animatedGif("long", 150, {2}, 8, 8)).frames().size(), 100u);

    // A frame is 100 * 100 = 10,000 pixels. Three make 30,000, and a fourth would pass the budget
    // of 35,000, so the decode stops there and keeps what it has.
    const QString tenFrames = animatedGif("budget", 10, {4}, 100, 100);
    EXPECT_EQ(decoded(tenFrames, DecodeBounds{.pixelBudget = 35'000}).frames().size(), 3u);
    // Not even the first frame is kept over the budget: a GIF can't be read smaller, so it is refused.
    EXPECT_FALSE(DecodedPicture::decode(PictureSource::file(tenFrames), DecodeBounds{.pixelBudget = 10}));

    // A photograph's JPEG is read scaled down within the budget, keeping its shape.
    const DecodedPicture photo =
        decoded(testing::photograph(2000, 1000, false), DecodeBounds{.pixelBudget = 200'000});
    EXPECT_LE(int64_t{photo.first().width()} * photo.first().height(), 200'000);
    EXPECT_NEAR(photo.first().width(), 2 * photo.first().height(), 2);
    // The largest 2:1 picture within 200,000 pixels is about 632 by 316. This lower bound catches
    // a decode that scales down much further than it has to.
    EXPECT_GE(photo.first().width(), 600);
}

// A GIF of a few dozen bytes whose header claims a 5600 × 5600 screen for an 8 × 8 picture: within an
// icon's budget it is refused from its header, at a small part of what decoding it costs.
TEST(DecodedPicture, AGifClaimingAHugeScreenIsRefusedBeforeItIsDecoded) {
    const QString small = animatedGif("small-screen", 2, {5}, 8, 8);
    const QString huge = QFileInfo(small).absolutePath() + "/huge-screen.gif";
    testing::runTool("gifsicle", {"--no-warnings", "--logical-screen", "5600x5600", small, "-o", huge});
    QElapsedTimer clock;
    clock.start();
    // One frame of 5600 by 5600 is 31,360,000 pixels, so both fit in 64 * 1024 * 1024 =
    // 67,108,864. The budget of 4 * 1024 * 1024 used below is less than a single frame.
    const auto whole =
        DecodedPicture::decode(PictureSource::file(huge), DecodeBounds{.pixelBudget = 64 * 1024 * 1024});
    // restart() returns the time so far and begins again at zero, so the later reading leaves out
    // the full decode.
    const qint64 decoding = clock.restart();
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->first().size(), QSize(5600, 5600)) << "the fixture claims a large screen";

    EXPECT_FALSE(
        DecodedPicture::decode(PictureSource::file(huge), DecodeBounds{.pixelBudget = 4 * 1024 * 1024}));
    const qint64 refusing = clock.elapsed();
    // Times are whole milliseconds. If the full decode took less than 10, the bound stays at 10,
    // which a refusal of 0 ms still meets.
    EXPECT_LT(refusing * 10, std::max<qint64>(decoding, 10))
        << refusing << " ms to refuse, " << decoding << " to decode";
}

TEST(DecodedPicture, OnlyTheFormatsAskedForAreDecoded) {
    const QString gif = animatedGif("formats", 2, {5}, 8, 8);
    // The same file is used both times, so the list of formats alone decides the outcome.
    EXPECT_TRUE(DecodedPicture::decode(PictureSource::file(gif), DecodeBounds{.formats = {"gif", "png"}}));
    EXPECT_FALSE(DecodedPicture::decode(PictureSource::file(gif), DecodeBounds{.formats = {"jpeg", "png"}}));
}

TEST(DecodedPicture, AStillPictureIsOneFrameAndGarbageIsNothing) {
    QImage still(20, 10, QImage::Format_RGB32);
    still.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(still.save(&buffer, "png"));
    const auto picture = DecodedPicture::decode(PictureSource::bytes(png));
    ASSERT_TRUE(picture.has_value());
    EXPECT_FALSE(picture->isAnimated());
    // With one frame, the time makes no difference to the index.
    EXPECT_EQ(picture->frameIndex(123.4), 0u);
    EXPECT_EQ(picture->first().size(), QSize(20, 10));

    // The text begins with a real GIF signature, so looking at the first bytes alone would not be
    // enough to refuse it.
    EXPECT_FALSE(DecodedPicture::decode(PictureSource::bytes("GIF89a but not really a picture")).has_value());
    EXPECT_FALSE(DecodedPicture::decode(PictureSource::file("/nonexistent/picture.png")).has_value());
}

} // namespace
} // namespace velmorin
