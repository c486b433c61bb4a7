// A loaded skin's pictures and fonts from a real folder: size and pixel limits, what is cached and what
// is read again, PostScript names against fontconfig's own scanner, and the font sizes the roles give.
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/tests/appearance/appearance_fixtures.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>

namespace velmorin {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;

// The PostScript name of a font file's first face as fc-scan reports it.
std::string scannedName(const QString& file) {
    QProcess scan;
    scan.start(QStringLiteral("fc-scan"),
               {QStringLiteral("--format"), QStringLiteral("%{postscriptname}"), file});
    EXPECT_TRUE(scan.waitForFinished(30'000));
    return scan.readAllStandardOutput().split('\n').front().toStdString();
}

class LoadedSkinTest : public ::testing::Test {
protected:
    fs::path root() const { return directory.path().toStdString(); }
    void put(const std::string& path, const QByteArray& bytes) const {
        PackageFolders::write(root() / path, Bytes(bytes.begin(), bytes.end()));
    }
    LoadedSkin skin(const QString& fonts = {}) const {
        SkinManifest manifest{.id = "test", .name = "Test"};
        if (!fonts.isEmpty()) {
            manifest = *readSkinManifest(bytesOf(testing::skinJSON("test", "Test", fonts).toStdString()));
        }
        return LoadedSkin(manifest, root());
    }

    QTemporaryDir directory;
};

TEST_F(LoadedSkinTest, PicturesWithinTheLimitsLoadOnePixelToOnePoint) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QSizeF> size;
    };
    QByteArray padded = testing::png(16, 16);
    const QByteArray atLimit = padded + QByteArray(2'000'000 - padded.size(), '\0');
    const std::vector<Case> cases{
        {"16 x 16", testing::png(16, 16), QSizeF(16, 16)},
        {"2048 a side", testing::png(2048, 1), QSizeF(2048, 1)},
        {"2049 wide", testing::png(2049, 1), std::nullopt},
        {"2049 high", testing::png(1, 2049), std::nullopt},
        {"exactly 2,000,000 bytes", atLimit, QSizeF(16, 16)},
        {"2,000,001 bytes", atLimit + QByteArray(1, '\0'), std::nullopt},
        {"not a picture", "GIF89a but not really", std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "images/" + std::to_string(++n) + ".png";
        put(path, c.bytes);
        LoadedSkin loaded = skin();
        const auto picture = loaded.image(path);
        ASSERT_EQ(picture.has_value(), c.size.has_value());
        if (picture) {
            EXPECT_EQ(picture->size, *c.size);
            EXPECT_EQ(picture->image.size(), c.size->toSize());
        }
    }
}

TEST_F(LoadedSkinTest, AFailedPictureIsReadAgainAndALoadedOneIsKept) {
    LoadedSkin loaded = skin();
    EXPECT_FALSE(loaded.image("images/late.png"));
    put("images/late.png", testing::png(4, 4));
    ASSERT_TRUE(loaded.image("images/late.png")); // looked up on disk again
    fs::remove(root() / "images/late.png");
    EXPECT_TRUE(loaded.image("images/late.png")); // kept once loaded
}

TEST_F(LoadedSkinTest, FontNamesAreThePostScriptNamesFontconfigReads) {
    put("fonts/sans.ttf", fileBytes(testing::dejaVuSans));
    put("fonts/roman.otf", fileBytes(testing::latinModern));
    LoadedSkin loaded = skin();
    EXPECT_EQ(loaded.fontName("fonts/sans.ttf"), scannedName(testing::dejaVuSans));
    EXPECT_EQ(loaded.fontName("fonts/roman.otf"), scannedName(testing::latinModern));
    EXPECT_EQ(loaded.fontName("fonts/roman.otf"), "LMRoman10-Regular");
    // Registered for the process, by family and style.
    const auto font = LoadedSkin::registeredFont("LMRoman10-Regular", 20);
    ASSERT_TRUE(font);
    // Qt knows the face by the family fontconfig gave, and matches the upright regular face by its weight.
    EXPECT_EQ(font->family(), QStringLiteral("Latin Modern Roman"));
    const QFontInfo matched(*font);
    EXPECT_EQ(matched.family(), QStringLiteral("Latin Modern Roman"));
    EXPECT_EQ(matched.weight(), QFont::Normal);
    EXPECT_FALSE(matched.italic());
    EXPECT_EQ(font->pixelSize(), 20);
    EXPECT_FALSE(font->bold());
    EXPECT_FALSE(LoadedSkin::registeredFont("NoSuchFont-Regular", 20));
}

// Text drawn in a font, to tell which face the font database really used.
QImage drawn(const QFont& font) {
    QImage image(240, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Hamburgefonts"));
    return image;
}

// A font made from a skin's face is held by no style name: bold and italic asked of it draw so.
TEST_F(LoadedSkinTest, ASkinFontTakesBoldAndItalic) {
    put("fonts/roman.otf", fileBytes(testing::latinModern));
    LoadedSkin loaded = skin();
    ASSERT_TRUE(loaded.fontName("fonts/roman.otf"));
    const auto font = LoadedSkin::registeredFont("LMRoman10-Regular", 20);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->styleName().isEmpty());
    QFont bold = *font;
    bold.setBold(true);
    QFont italic = *font;
    italic.setItalic(true);
    EXPECT_NE(drawn(bold), drawn(*font));
    EXPECT_NE(drawn(italic), drawn(*font));
}

TEST_F(LoadedSkinTest, ASkinFontGoesOnDrawingAfterItsFolderIsGone) {
    QFont standIn(QStringLiteral("No Such Family Anywhere"));
    standIn.setPixelSize(30);
    const QByteArray font = fileBytes(testing::latinModern);
    // Installing the skin again replaces its folder, and removing it deletes the folder; each time
    // the face was registered but not yet drawn.
    for (int i = 0; i < 3; ++i) {
        QTemporaryDir gone;
        PackageFolders::write(fs::path(gone.path().toStdString()) / "fonts/roman.otf",
                              Bytes(font.begin(), font.end()));
        LoadedSkin old(SkinManifest{.id = "test", .name = "Test"}, gone.path().toStdString());
        ASSERT_EQ(old.fontName("fonts/roman.otf"), "LMRoman10-Regular");
    }
    put("fonts/roman.otf", font);
    LoadedSkin again = skin();
    ASSERT_EQ(again.fontName("fonts/roman.otf"), "LMRoman10-Regular");
    const QFont roman = *LoadedSkin::registeredFont("LMRoman10-Regular", 30);
    EXPECT_EQ(QRawFont::fromFont(roman).familyName(), QStringLiteral("Latin Modern Roman"));
    EXPECT_NE(drawn(roman), drawn(standIn)) << "the face draws, not a stand-in";
}

TEST_F(LoadedSkinTest, APictureNamedLikeAFontGivesNoNameAndIsReadOnce) {
    put("fonts/fake.ttf", testing::png(4, 4));
    LoadedSkin loaded = skin();
    EXPECT_EQ(loaded.fontName("fonts/fake.ttf"), std::nullopt);
    // Replaced by a real font now: the failure was remembered, so the file is not read again.
    put("fonts/fake.ttf", fileBytes(testing::dejaVuSans));
    EXPECT_EQ(loaded.fontName("fonts/fake.ttf"), std::nullopt);
    EXPECT_EQ(skin().fontName("fonts/fake.ttf"), "DejaVuSans"); // a new skin starts with empty caches
}

TEST_F(LoadedSkinTest, RoleFontsTakeTheSkinsSizeOrScaleByIt) {
    put("fonts/sans.ttf", fileBytes(testing::dejaVuSans));
    struct Case {
        const char* what;
        QString size; // the ui entry's size member, or empty
        double asked;
        int font;   // font(ui, asked)
        int scaled; // scaledFont(ui, asked)
    };
    const std::vector<Case> cases{
        {"size 13", QStringLiteral(R"(,"size":13)"), 10, 13, 10},
        {"size 26", QStringLiteral(R"(,"size":26)"), 10, 26, 20},
        {"no size", {}, 10, 10, 10},
        {"size 15 asked 20", QStringLiteral(R"(,"size":15)"), 20, 15, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedSkin loaded =
            skin(QStringLiteral(R"(,"fonts":{"ui":{"file":"fonts/sans.ttf"%1}})").arg(c.size));
        EXPECT_TRUE(loaded.setsUI());
        EXPECT_EQ(loaded.font(LoadedSkin::FontRole::ui, c.asked)->pixelSize(), c.font);
        EXPECT_EQ(loaded.scaledFont(LoadedSkin::FontRole::ui, c.asked)->pixelSize(), c.scaled);
        EXPECT_FALSE(loaded.font(LoadedSkin::FontRole::title, c.asked));
    }
    LoadedSkin plain = skin();
    EXPECT_FALSE(plain.setsUI());
    EXPECT_FALSE(plain.fontNameAndSize(LoadedSkin::FontRole::log));
}

} // namespace
} // namespace velmorin
