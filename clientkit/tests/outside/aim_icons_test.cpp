// The member's outside-network icon, checked with the image tools themselves, and the icon cache.
#include "clientkit/outside/aim_icons.hpp"
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/tests/outside/outside_fixture.hpp"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Standard output comes first, then standard error, and the exit code is not reported. A tool that
// cannot start gives an empty string, so the caller's own expectation is what fails.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30'000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

class Icons : public ::testing::Test {
protected:
    // A picture made by ImageMagick from its arguments.
    QString picture(const QString& name, const QStringList& arguments) {
        // convert takes the output path last and picks the format from its extension. Since run
        // reports no status, the existence check is what shows that the picture was made.
        const QString path = dir.filePath(name);
        run("convert", QStringList(arguments) << path);
        EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
        return path;
    }
    // A failed decode is recorded as a test failure but also comes back as nullopt, so each caller
    // asserts on the result before it reads the bytes.
    std::optional<QByteArray> iconOf(const QString& path) {
        const auto decoded = DecodedPicture::decode(PictureSource::file(path));
        EXPECT_TRUE(decoded);
        return decoded ? AIMIcons::iconFrom(*decoded) : std::nullopt;
    }
    // The QFile is closed as it goes out of scope, so the bytes are all on disk before the path
    // reaches an outside tool.
    QString written(const QByteArray& bytes, const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(Icons, AnAnimationBecomesASmallLoopingGif) {
    // Two frames of 20 hundredths of a second each. The source asks for three loops, whereas the
    // icon must loop forever, so the loop count is not carried over while the delay is.
    const QString source =
        picture("anim.gif", {"-delay", "20", "-size", "20x10", "xc:red", "xc:blue", "-loop", "3"});
    const auto icon = iconOf(source);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->startsWith("GIF8"));
    EXPECT_LE(icon->size(), AIMIcons::maximumBytes);
    const QString info = run("gifsicle", {"--info", written(*icon, "icon.gif")});
    EXPECT_TRUE(info.contains("2 images")) << info.toStdString();
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.20s"), 2) << info.toStdString();
    // The format ends in a space and is printed once per frame, so two frames give "48x48 48x48 "
    // before trimming.
    EXPECT_EQ(run("identify", {"-format", "%wx%h ", written(*icon, "icon2.gif")}).trimmed(), "48x48 48x48");
}

TEST_F(Icons, AStillOrTooLargeAnimationBecomesAJpegOfTheFirstFrame) {
    const auto still = iconOf(picture("still.png", {"-size", "10x10", "xc:green"}));
    ASSERT_TRUE(still);
    // FF D8 is the marker every JPEG starts with.
    EXPECT_TRUE(still->startsWith("\xFF\xD8"));
    // Random noise hardly compresses. Even at 48 × 48, twelve frames make 27,648 pixels, far too
    // many for 7,168 bytes.
    QStringList noisy{"-delay", "10"};
    for (int i = 0; i < 12; ++i) {
        noisy << "-size"
              << "96x96"
              << "xc:"
              << "+noise"
              << "Random";
    }
    const auto large = iconOf(picture("noisy.gif", noisy));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->startsWith("\xFF\xD8")) << "a GIF over 7,168 bytes falls back to a still";
    EXPECT_EQ(run("identify", {"-format", "%m %wx%h", written(*large, "large.jpg")}).trimmed(), "JPEG 48x48");
}

TEST_F(Icons, StretchedOntoWhite) {
    // 200 × 100: the left half red, the right half transparent.
    const auto icon = iconOf(
        picture("wide.png", {"-size", "200x100", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 99,99"}));
    ASSERT_TRUE(icon);
    const QImage image = QImage::fromData(*icon);
    ASSERT_EQ(image.size(), QSize(48, 48));
    // Red fills source columns 0 to 99, which shrink to about 0 to 23 of 48, so x = 10 is red and
    // x = 38 is not. Letterboxed, the picture would cover only rows 12 to 35, and row 2 would be
    // white.
    const QColor left = image.pixelColor(10, 2);
    const QColor right = image.pixelColor(38, 45);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 60);
    EXPECT_GT(right.red(), 240);
    EXPECT_GT(right.green(), 240);
    EXPECT_GT(right.blue(), 240);
    // Stretched, not letterboxed: the red reaches the top and bottom rows.
    EXPECT_GT(image.pixelColor(10, 47).red(), 200);
    EXPECT_LT(image.pixelColor(10, 47).green(), 60);
}

TEST(IconCache, OnlyTheBytesOfTheHashAreKept) {
    const QByteArray data = "an icon's bytes";
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Md5);
    const Bytes hash(digest.begin(), digest.end());
    const auto file = AIMIcons::save(data, hash);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, AIMIcons::folder() + "/" + QString::fromLatin1(digest.toHex()));
    EXPECT_EQ(AIMIcons::cached(hash), file);
    // Bytes whose MD5 differs from the hash are refused, and the file already stored under that
    // hash keeps its content.
    EXPECT_EQ(AIMIcons::save("other bytes", hash), std::nullopt);
    QFile stored(*file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), data);
    // Each byte becomes two lower-case hex digits, so the leading zero of 0x0F stays. An empty
    // hash names no file, and nothing can be saved under it.
    EXPECT_EQ(AIMIcons::file({0x0F, 0xA0}), AIMIcons::folder() + "/0fa0");
    EXPECT_EQ(AIMIcons::file({}), std::nullopt);
    EXPECT_EQ(AIMIcons::save(data, {}), std::nullopt);
}

} // namespace
} // namespace velmorin
