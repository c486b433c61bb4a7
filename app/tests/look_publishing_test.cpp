// The appearance store's look reaches the windows: every change of the record, the desktop's darkness
// or the skin is published, the skin's fonts come from the loaded skin, and the chat log's font is the
// skin's registered face.
#include "app/appearance/look.hpp"
#include "app/im/base_font.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/text/styled_text.hpp"

#include <QTemporaryDir>

namespace velmorin {
namespace {

Bytes fileBytes(const char* path) {
    return PackageFolders::read(path);
}

TEST(LookPublishing, TheStoresLookIsPublishedOnEveryChange) {
    QTemporaryDir skins;
    SkinStore::folderOverride = skins.path().toStdString();
    const std::filesystem::path folder = *SkinStore::folderOverride / "serif";
    PackageFolders::write(
        folder / "skin.json",
        bytesOf(R"({"id":"serif","name":"Serif","fonts":{"title":{"file":"fonts/t.otf","size":26},)"
                R"("log":{"file":"fonts/t.otf","size":26}}})"));
    PackageFolders::write(folder / "fonts/t.otf",
                          fileBytes("/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"));

    const Look before = LookSource::shared().look();
    auto defaults = UserDefaults::inMemory();
    {
        AppearanceStore store(*defaults);
        QObject context;
        publishLooks(store, &context);
        EXPECT_EQ(LookSource::shared().look().colorway.id, Colorway::defaultID);
        EXPECT_FALSE(LookSource::shared().look().skin);

        store.choose("ocean");
        EXPECT_EQ(LookSource::shared().look().colorway.id, "ocean");
        store.setSystemDark(true);
        EXPECT_TRUE(LookSource::shared().look().isDark);
        store.choose(AppearanceMode::light);
        EXPECT_FALSE(LookSource::shared().look().isDark);

        store.update([](Appearance& appearance) { appearance.skin = "serif"; });
        const auto& skin = LookSource::shared().look().skin;
        ASSERT_TRUE(skin);
        EXPECT_EQ(skin->manifest.id, "serif");
        EXPECT_FALSE(skin->fontFor(SkinFontRole::ui, 13));
        const auto title = skin->fontFor(SkinFontRole::title, 13);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->pixelSize(), 26); // the skin's own size
        EXPECT_EQ(title->family(), QStringLiteral("Latin Modern Roman"));
        EXPECT_FALSE(title->bold());

        // The log draws with the skin's face, at twice the size: the skin's 26 over 13.
        const QFont log = StyledText::baseFont(std::nullopt, 13, StyledText::LogScale::applied);
        EXPECT_EQ(log.family(), title->family());
        EXPECT_EQ(log.pixelSize(), 26);

        store.update([](Appearance& appearance) { appearance.skin.reset(); });
        EXPECT_FALSE(LookSource::shared().look().skin);
        EXPECT_NE(StyledText::baseFont(std::nullopt, 13, StyledText::LogScale::applied).family(),
                  title->family());
    }
    LookSource::shared().setLook(before);
    SkinStore::folderOverride.reset();
}

} // namespace
} // namespace velmorin
