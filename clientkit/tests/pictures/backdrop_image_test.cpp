/*
 * Prepares photographs, generated images and broken files as backdrops, props and icons, and
 * checks what comes back or which PictureProblem is thrown. Sizes, formats, JPEG quality and
 * leftover tags are mostly read by identify and exiftool, so the code under test doesn't vouch for
 * itself. The inner steps firstJpegWithin, shrunkToBackdrop and iconFrame are also called on
 * images built in memory, where one byte or one pixel decides. The expected sizes follow from two
 * boxes: 1600 by 1000 for a backdrop and 128 by 128 for a prop or an icon.
 */
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/pictures/picture_encoding.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"

#include <QImage>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::photograph;
using testing::runTool;
using testing::sharedFixtureFolder;
using testing::writeFixture;
using Kind = PictureProblem::Kind;

// identify's reading of a JPEG: "width height quality".
QString identified(const QByteArray& bytes, const QString& name) {
    // A JPEG doesn't record its quality as a number; identify works %Q out from the quantisation
    // tables.
    return runTool("identify", {"-format", "%w %h %Q", writeFixture(sharedFixtureFolder(), name, bytes)});
}

// Every tag exiftool finds that tells where, how or with what a picture was taken.
QString leftoverTags(const QByteArray& bytes, const QString& name) {
    // Given -s three times, exiftool prints bare values without tag names, so a picture with none
    // of these tags yields an empty string once trimmed.
    return runTool("exiftool", {"-s", "-s", "-s", "-Orientation", "-Make", "-Model", "-GPS:all", "-XMP:all",
                                writeFixture(sharedFixtureFolder(), name, bytes)})
        .trimmed();
}

QString madeByImageMagick(const QString& name, const QString& size,
                          const QString& content = "gradient:red-blue") {
    // convert chooses the file format from the extension in the name.
    const QString path = sharedFixtureFolder().filePath(name);
    runTool("convert", {"-size", size, content, path});
    return path;
}

// Returns the kind of the PictureProblem that the preparation throws. If it finishes without one,
// the runtime_error fails the calling test, and exceptions of other types pass through unchanged.
Kind problemOf(const std::function<void()>& preparation) {
    try {
        preparation();
    } catch (const PictureProblem& problem) {
        return problem.kind();
    }
    throw std::runtime_error("the preparation did not fail");
}

TEST(BackdropImage, APhotographShrinksToTheBackdropAtTheFirstQualityWithoutItsTags) {
    // Height is the tighter limit: 4000 * 1000 / 3000 is 1333.3, cut to 1333. The size allowed is
    // 1024 * 1024 bytes.
    const QByteArray bytes = BackdropImage::prepare(PictureSource::file(photograph(4000, 3000, false)));
    EXPECT_LE(bytes.size(), 1'048'576);
    EXPECT_EQ(identified(bytes, "upright.jpg"), "1333 1000 85");
    EXPECT_EQ(leftoverTags(bytes, "upright.jpg"), "");
}

TEST(BackdropImage, ASidewaysPhotographTurnsUprightAndShrinksToFitTheHeight) {
    // Upright, this picture is 3000 by 4000, and 3000 * 1000 / 4000 gives 750. Shrinking before
    // turning would end at 1000 by 1333 instead, so the size also proves the order of the two
    // steps.
    const QByteArray bytes = BackdropImage::prepare(PictureSource::file(photograph(4000, 3000, true)));
    EXPECT_EQ(identified(bytes, "sideways.jpg"), "750 1000 85");
    EXPECT_EQ(leftoverTags(bytes, "sideways.jpg"), "");
}

TEST(BackdropImage, SmallerPicturesKeepTheirSize) {
    for (const QString size : {"1200x800", "100x50"}) {
        const QByteArray bytes =
            BackdropImage::prepare(PictureSource::file(madeByImageMagick(size + ".png", size)));
        // The split turns "1200x800" into "1200 800", the layout identify prints. The 85 shows
        // that a picture which isn't resized is still encoded as a JPEG at the first quality.
        EXPECT_EQ(identified(bytes, size + ".jpg"), size.split('x').join(' ') + " 85");
    }
}

TEST(BackdropImage, TheQualityLadderStopsAtTheFirstThatFitsAndFailsPastTheLast) {
    // The pattern is computed and not random, so the sizes are the same on each run. Its jumps
    // between neighbouring pixels compress badly, which sets the sizes at different qualities
    // apart.
    QImage noise(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y * 31) % 253, (x + y * 13) % 255));
        }
    }
    const std::size_t at85 = encodeJpeg(noise, 85)->size();
    const std::size_t at75 = encodeJpeg(noise, 75)->size();
    const std::size_t at45 = encodeJpeg(noise, 45)->size();
    // If the two sizes were equal, a result of at75 bytes could just as well be the file at
    // quality 85.
    ASSERT_GT(at85, at75);

    // The limit is exactly the size at quality 75, so a file that fills it to the last byte still
    // counts as fitting.
    const auto fitsAt75 = BackdropImage::firstJpegWithin(noise, at75);
    ASSERT_TRUE(fitsAt75.has_value());
    EXPECT_EQ(static_cast<std::size_t>(fitsAt75->size()), at75);
    // One byte less than quality 45 needs leaves no result, so the ladder must not go on to a step
    // that makes a smaller file.
    EXPECT_FALSE(BackdropImage::firstJpegWithin(noise, at45 - 1).has_value());
}

TEST(BackdropImage, ShrinkingCutsTowardZeroAndNeverLosesAWholeRow) {
    // The second case tells cutting from rounding: 1000 * 1000 / 1334 is 749.6 and must become
    // 749. In the third the width is the tighter limit, in the fourth the height, with 1700 * 1000
    // / 1100 = 1545.4. The limiting side itself comes out at exactly 1600 or 1000.
    const struct {
        QSize from;
        QSize to;
    } cases[] = {{{1000, 1333}, {750, 1000}},
                 {{1000, 1334}, {749, 1000}},
                 {{3200, 1000}, {1600, 500}},
                 {{1700, 1100}, {1545, 1000}}};
    for (const auto& test : cases) {
        QImage image(test.from, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_EQ(BackdropImage::shrunkToBackdrop(image).size(), test.to)
            << test.from.width() << "x" << test.from.height();
    }
}

TEST(BackdropImage, AFileThatIsNoPictureIsUnreadableAndNamed) {
    const QString path =
        writeFixture(sharedFixtureFolder(), "letter.png", "Dear Alice, this is not a picture.\n");
    try {
        BackdropImage::prepare(PictureSource::file(path));
        FAIL() << "a text file was prepared";
    } catch (const PictureProblem& problem) {
        EXPECT_EQ(problem.kind(), Kind::unreadable);
        // A curly quote takes three bytes in UTF-8, so the quoted name is 3 + 10 + 3 = 16 bytes.
        // The message is given the full path but opens with the file name alone.
        EXPECT_EQ(message(problem, path.toStdString()).sent().substr(0, 16), "\u201Cletter.png\u201D");
    }
    EXPECT_EQ(problemOf([&] { BackdropImage::prepareProp(PictureSource::file(path)); }), Kind::unreadable);
    EXPECT_EQ(problemOf([&] { BackdropImage::prepareIcon(PictureSource::file(path), QRectF(0, 0, 10, 10)); }),
              Kind::unreadable);
    // For the same file, fitsAsIcon answers false where the preparations throw.
    EXPECT_FALSE(BackdropImage::fitsAsIcon(PictureSource::file(path)));
}

TEST(BackdropImage, PropsShrinkToAHundredAndTwentyEightButNeverGrow) {
    // A still picture becomes a PNG, not a GIF. The scale is 128 / 400, which takes the height of
    // 300 to 96.
    const QByteArray large =
        BackdropImage::prepareProp(PictureSource::file(madeByImageMagick("prop-large.png", "400x300")));
    EXPECT_EQ(runTool("identify", {"-format", "%m %w %h",
                                   writeFixture(sharedFixtureFolder(), "prop-large-out.png", large)}),
              "PNG 128 96");
    const QByteArray small =
        BackdropImage::prepareProp(PictureSource::file(madeByImageMagick("prop-small.png", "40x60")));
    EXPECT_EQ(runTool("identify", {"-format", "%m %w %h",
                                   writeFixture(sharedFixtureFolder(), "prop-small-out.png", small)}),
              "PNG 40 60");
    // A photograph's camera and location tags do not survive as a prop either.
    const QByteArray fromPhoto =
        BackdropImage::prepareProp(PictureSource::file(photograph(4000, 3000, true)));
    EXPECT_EQ(leftoverTags(fromPhoto, "prop-photo.png"), "");
    // The photograph is 3000 by 4000 once upright, so its height is what shrinks to 128 and its
    // width becomes 96.
    EXPECT_EQ(QImage::fromData(fromPhoto).size(), QSize(96, 128));
}

TEST(BackdropImage, FitsAsIconOnlyWhenSquareAndSmallOnceOriented) {
    // 200x200 fails on size alone and 128x100 on shape alone, while 128x128 shows that the limit
    // itself is allowed.
    const struct {
        QString size;
        bool fits;
    } cases[] = {{"200x200", false}, {"128x128", true}, {"64x64", true}, {"128x100", false}};
    for (const auto& test : cases) {
        EXPECT_EQ(BackdropImage::fitsAsIcon(
                      PictureSource::file(madeByImageMagick("icon-" + test.size + ".png", test.size))),
                  test.fits)
            << test.size.toStdString();
    }
}

TEST(BackdropImage, TheIconFrameWidensToWholePixelsAndKeepsOnlyWhatIsInside) {
    // Column 0 red, the rest blue: a crop starting half-way into column 0 still takes all of it.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 4; ++y) {
        image.setPixel(0, y, qRgb(255, 0, 0));
    }
    // Across, 0.5 to 1.5 widens to columns 0 and 1; down, 0.25 to 3.75 widens to all four rows.
    // Each column then fills 64 of the 128 pixels, so x = 8 and x = 120 lie well away from the
    // seam where scaling may blend red and blue.
    const auto widened = BackdropImage::iconFrame(image, QRectF(0.5, 0.25, 1.0, 3.5));
    ASSERT_TRUE(widened.has_value());
    EXPECT_EQ(widened->size(), QSize(128, 128));
    EXPECT_EQ(widened->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(widened->pixel(8, 64), qRgb(255, 0, 0));
    EXPECT_EQ(widened->pixel(120, 64), qRgb(0, 0, 255));

    // Partly outside: only the inside part (column 3) is stretched over the whole square.
    const auto inside = BackdropImage::iconFrame(image, QRectF(3, 0, 10, 4));
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->pixel(0, 0), qRgb(0, 0, 255));
    // If the crop were not clipped first, this far corner would show the empty part outside the
    // picture.
    EXPECT_EQ(inside->pixel(127, 127), qRgb(0, 0, 255));

    EXPECT_FALSE(BackdropImage::iconFrame(image, QRectF(10, 10, 5, 5)).has_value());
    // An infinite width is refused, not clipped to the four columns there are.
    EXPECT_FALSE(BackdropImage::iconFrame(image, QRectF(0, 0, qInf(), 2)).has_value());
}

TEST(BackdropImage, ACroppedIconIsTheSquareOfTheOrientedPicture) {
    // The crop is in the coordinates of the upright picture. Widened, it runs from 100 to 2101
    // across and from 200 to 2201 down, so it stays square.
    const QByteArray icon = BackdropImage::prepareIcon(PictureSource::file(photograph(4000, 3000, true)),
                                                       QRectF(100.5, 200.2, 2000, 2000));
    EXPECT_EQ(
        runTool("identify", {"-format", "%m %w %h", writeFixture(sharedFixtureFolder(), "icon.png", icon)}),
        "PNG 128 128");
    EXPECT_EQ(leftoverTags(icon, "icon.png"), "");
    // A crop starting at 5000 lies past the upright width of 3000 and holds no pixels. It is
    // reported with the same kind as a file that can't be read.
    EXPECT_EQ(problemOf([] {
                  BackdropImage::prepareIcon(PictureSource::file(photograph(4000, 3000, true)),
                                             QRectF(5000, 0, 10, 10));
              }),
              Kind::unreadable);
}

TEST(BackdropImage, HeicPhotographsAreRead) {
    const QString png = madeByImageMagick("heic-source.png", "640x480");
    const QString heic = sharedFixtureFolder().filePath("photo.heic");
    runTool("heif-enc", {"-q", "60", png, "-o", heic});
    // 640 by 480 lies within the backdrop's box and is kept. As a prop it shrinks to a fifth, 128
    // by 96.
    EXPECT_EQ(BackdropImage::oriented(PictureSource::file(heic))->size(), QSize(640, 480));
    EXPECT_EQ(identified(BackdropImage::prepare(PictureSource::file(heic)), "heic.jpg"), "640 480 85");
    EXPECT_EQ(QImage::fromData(BackdropImage::prepareProp(PictureSource::file(heic))).size(), QSize(128, 96));
}

} // namespace
} // namespace velmorin
