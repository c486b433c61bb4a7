/*
 * Turns animations into GIFs for props and icons and checks them from two sides: gifsicle reports
 * frame counts, sizes, delays and looping, while DecodedPicture gives the pixels. Delays change
 * unit on the way: animatedGif takes hundredths of a second, whereas encodeAnimatedGif and
 * delays() work in seconds. The later tests cover the ways an animation can go wrong, by being too
 * big or by ending in the middle of a frame.
 */
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/picture_encoding.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::animatedGif;
using testing::runTool;
using testing::sharedFixtureFolder;
using testing::writeFixture;

// gifsicle's account of a GIF: frame count, sizes, delays and the loop.
QString gifInfo(const QByteArray& gif, const QString& name) {
    // gifsicle reads files, so the bytes are first written to the shared fixture folder under the
    // given name.
    return runTool("gifsicle", {"--info", writeFixture(sharedFixtureFolder(), name, gif)});
}

// Delays of 0 and 1 both come out as 0.10 s while 5 stays 0.05 s, hence two matches and one. The
// 256 by 128 source is halved to bring its longer side down to 128.
TEST(AnimatedProp, AnAnimationBecomesALoopingGifWithEachFramesDelay) {
    const QByteArray prop =
        BackdropImage::prepareProp(PictureSource::file(animatedGif("prop-source", 3, {0, 1, 5}, 256, 128)));
    const QString info = gifInfo(prop, "prop.gif");
    EXPECT_TRUE(info.contains("3 images")) << info.toStdString();
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_EQ(info.count(QRegularExpression("image #\\d+ 128x64")), 3) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.10s"), 2) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.05s"), 1) << info.toStdString();
    // The frames keep their own colours in order.
    const auto decoded = DecodedPicture::decode(PictureSource::bytes(prop));
    ASSERT_TRUE(decoded.has_value());
    const auto source =
        DecodedPicture::decode(PictureSource::file(animatedGif("prop-source", 3, {0, 1, 5}, 256, 128)));
    for (std::size_t index = 0; index < 3; ++index) {
        // Pixel (5, 5) of the prop covers about pixels 10 and 11 of the source, which is twice as
        // large, so this relies on a frame having one colour in that corner.
        EXPECT_EQ(decoded->frames()[index].pixel(5, 5), source->frames()[index].pixel(5, 5)) << index;
    }
}

TEST(AnimatedProp, TransparencyAndManyColoursSurviveAsOneIndexAndAPalette) {
    // A gradient has far more than 256 colours; the corner is transparent.
    std::vector<QImage> frames;
    for (int index = 0; index < 2; ++index) {
        QImage frame(100, 100, QImage::Format_ARGB32);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                // The highest channel value is 99 * 2 + 1 = 199, so none runs past 255. The index
                // shifts red by one, which keeps the two frames from being equal.
                frame.setPixel(
                    x, y, x < 10 && y < 10 ? qRgba(0, 0, 0, 0) : qRgb(x * 2 + index, y * 2, (x + y) % 256));
            }
        }
        frames.push_back(frame);
    }
    // The encoder is called directly, so nothing is scaled before the colours are reduced and the
    // pixels can be checked at their own coordinates.
    const auto gif = encodeAnimatedGif(frames, {0.2, 0.3});
    ASSERT_TRUE(gif.has_value());
    const QString info = gifInfo(*gif, "gradient.gif");
    EXPECT_TRUE(info.contains("transparent")) << info.toStdString();
    const auto decoded = DecodedPicture::decode(PictureSource::bytes(*gif));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(qAlpha(decoded->frames()[1].pixel(2, 2)), 0);
    const QRgb inside = decoded->frames()[1].pixel(60, 40);
    // The second frame was given red 121 and green 80 here. The margin of 12 leaves room for the
    // nearest colour in a palette of at most 256.
    EXPECT_NEAR(qRed(inside), 120, 12);
    EXPECT_NEAR(qGreen(inside), 80, 12);
    EXPECT_EQ(decoded->delays(), (std::vector<double>{0.2, 0.3}));
}

TEST(AnimatedProp, AnAnimationPastTheLimitIsTooBig) {
    // The frames are already 128 by 128, so shrinking to the prop's size can't save them: 128 *
    // 128 * 30 is 491,520 pixels that hardly compress.
    const QString noise = sharedFixtureFolder().filePath("noise.gif");
    // Thirty frames of noise: far more than 256 KB whatever the colours chosen.
    runTool("convert",
            {"-size", "128x128", "xc:", "+noise", "Random", "-duplicate", "29", "-loop", "0", noise});
    // FAIL() records a failure and returns; the catch is there for what prepareProp throws. An
    // exception of another type leaves the test and fails it as well.
    try {
        BackdropImage::prepareProp(PictureSource::file(noise));
        FAIL() << "half a megabyte of noise fitted";
    } catch (const PictureProblem& problem) {
        EXPECT_EQ(problem.kind(), PictureProblem::Kind::tooBigAnimation);
    }
}

TEST(AnimatedProp, AnAnimatedIconIsCutFromEveryFrame) {
    // Widened to whole pixels, the crop runs from 8 to 40 across and from 0 to 32 down. That 32 by
    // 32 square is then scaled up to 128 by 128.
    const QByteArray icon = BackdropImage::prepareIcon(
        PictureSource::file(animatedGif("icon-source", 3, {4, 8, 12}, 64, 48)), QRectF(8.5, 0, 31, 31.5));
    const QString info = gifInfo(icon, "icon.gif");
    EXPECT_TRUE(info.contains("3 images")) << info.toStdString();
    EXPECT_EQ(info.count(QRegularExpression("image #\\d+ 128x128")), 3) << info.toStdString();
    // [^#]* can't run past the # of the next frame, so each delay is tied to its own frame number
    // and the order counts too.
    EXPECT_TRUE(
        info.contains(QRegularExpression("#0[^#]*delay 0.04s[^#]*#1[^#]*delay 0.08s[^#]*#2[^#]*delay 0.12s")))
        << info.toStdString();
}

TEST(AnimatedProp, AFrameThatFailsToDecodeTakesOnlyItsOwnDelayAlong) {
    // The last frame is cut off in the middle of its pixels.
    const QByteArray whole = testing::readFixture(animatedGif("cut-source", 4, {10, 20, 30, 40}, 40, 40));
    const QByteArray cut = whole.left(whole.size() - 30);
    const auto decoded = DecodedPicture::decode(PictureSource::bytes(cut));
    const auto complete = DecodedPicture::decode(PictureSource::bytes(whole));
    ASSERT_TRUE(decoded && complete);
    // Three frames are untouched by the cut and must come back. Whether the damaged fourth does is
    // left open.
    ASSERT_GE(decoded->frames().size(), 3u);
    // Whatever survives, each frame keeps the delay recorded beside it in the file.
    for (std::size_t index = 0; index < decoded->frames().size(); ++index) {
        // Frames are matched by colour and not by position, because a dropped frame would shift
        // the positions after it. This relies on the source frames differing in colour at (1, 1).
        const QRgb colour = decoded->frames()[index].pixel(1, 1);
        for (std::size_t source = 0; source < complete->frames().size(); ++source) {
            if (complete->frames()[source].pixel(1, 1) == colour) {
                EXPECT_DOUBLE_EQ(decoded->delays()[index], complete->delays()[source]) << index;
            }
        }
    }
    const QString info = gifInfo(BackdropImage::prepareProp(PictureSource::bytes(cut)), "cut.gif");
    // The pattern stops after the third frame, so it holds whether or not a fourth was kept.
    EXPECT_TRUE(
        info.contains(QRegularExpression("#0[^#]*delay 0.10s[^#]*#1[^#]*delay 0.20s[^#]*#2[^#]*delay 0.30s")))
        << info.toStdString();
}

} // namespace
} // namespace velmorin
