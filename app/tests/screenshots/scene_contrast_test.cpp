// Every text and symbol of every scene reads on its ground: light and dark, at 1× and 2×, built in the
// mode and after a live switch each way. Body text needs 4.5:1 and large text and symbols 3:1, measured
// on the commonest ink against the commonest ground of each box (see contrast_support.hpp); the few
// fixed colours the windows are meant to show below that are listed by name.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/tests/skin_package.hpp"
#include "clientkit/appearance/appearance_store.hpp"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace velmorin {
namespace {

// The fixed colours drawn below the ratios on purpose, each with its scene (every scene when empty),
// the start of its text or the object's name, and why.
struct Allowed {
    const char* scene;
    const char* what;
    const char* why;
};
const std::vector<Allowed> allowedBelow{
    {"", "symbol of Rainbow text", "the rainbow's own colours, faded while rainbow text is off"},
};

bool allowed(const std::string& scene, const testing::Measured& place) {
    return std::any_of(allowedBelow.begin(), allowedBelow.end(), [&](const Allowed& entry) {
        const QString what = QString::fromUtf8(entry.what);
        return (*entry.scene == '\0' || scene == entry.scene) &&
               (place.what.startsWith(what) || place.widget->objectName() == what);
    });
}

class SceneContrast : public ::testing::Test {
protected:
    SceneContrast() : SceneContrast(std::vector<std::string>{}) {}
    explicit SceneContrast(const std::vector<std::string>& arguments) : scenes(arguments) {}

    void TearDown() override {
        scenes.windows.clear();
        store.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
        LookSource::shared().setLook(before);
    }

    void start(AppearanceMode mode) {
        publishLooks(*store, &looks);
        ASSERT_NE(AppearanceSync::start({"velmorin"}, *store, portal), nullptr);
        store->choose(mode);
        scenes.open([](const std::string&) { return true; });
        ASSERT_EQ(scenes.windows.size(), SnapshotScenes::all().size());
        // As the pictures are taken: after the views have settled.
        QTest::qWait(600);
    }

    void turn(AppearanceMode mode) {
        store->choose(mode);
        // The windows hear of the application's palette as the event loop turns.
        QTest::qWait(300);
    }

    // Every text and symbol of every scene (those `measured` takes) that reads below its ratio, in words.
    QStringList faint(const QString& appearance,
                      const std::function<bool(const QWidget&)>& measured = nullptr) {
        QElapsedTimer timer;
        timer.start();
        QStringList problems;
        for (const auto& [id, window] : scenes.windows) {
            window->layout()->activate();
            const std::vector<testing::Measured> places = testing::measuredPlaces(*window);
            for (const int scale : {1, 2}) {
                const QImage picture = testing::drawn(*window, scale);
                for (const testing::Measured& place : places) {
                    if (measured && !measured(*place.widget)) {
                        continue;
                    }
                    const std::optional<testing::Reading> reading = testing::shortfall(picture, place, scale);
                    if (!reading || allowed(id, place)) {
                        continue;
                    }
                    problems << QStringLiteral("%1 %2× %3: %4 reads at %5:1 (%6 on %7)")
                                    .arg(appearance)
                                    .arg(scale)
                                    .arg(QString::fromStdString(id), place.what)
                                    .arg(reading->ratio, 0, 'f', 2)
                                    .arg(reading->ink.name(), reading->ground.name());
                }
            }
        }
        std::printf("%s: measured in %lld ms\n", qPrintable(appearance),
                    static_cast<long long>(timer.elapsed()));
        return problems;
    }

    testing::SceneWindows scenes;
    Look before = LookSource::shared().look();
    std::unique_ptr<AppearanceStore> store = std::make_unique<AppearanceStore>(*scenes.defaults);
    QObject looks;
    PortalSettings portal{QDBusConnection(QStringLiteral("no bus at all"))};
};

TEST_F(SceneContrast, EverySceneReadsInLightAndAfterASwitchEachWay) {
    start(AppearanceMode::light);
    const QStringList light = faint("light");
    EXPECT_TRUE(light.isEmpty()) << light.join('\n').toStdString();
    turn(AppearanceMode::dark);
    const QStringList dark = faint("switched to dark");
    EXPECT_TRUE(dark.isEmpty()) << dark.join('\n').toStdString();
    turn(AppearanceMode::light);
    const QStringList back = faint("switched back to light");
    EXPECT_TRUE(back.isEmpty()) << back.join('\n').toStdString();
}

TEST_F(SceneContrast, EverySceneReadsBuiltDark) {
    start(AppearanceMode::dark);
    const QStringList dark = faint("dark");
    EXPECT_TRUE(dark.isEmpty()) << dark.join('\n').toStdString();
}

// What stands on a header's gradient.
bool onHeader(const QWidget& widget) {
    for (const QWidget* at = &widget; at != nullptr; at = at->parentWidget()) {
        if (at->objectName() == "headerStrip" || at->objectName() == "myHeader") {
            return true;
        }
    }
    return false;
}

// A header's title and second line are drawn in an ink chosen from the header's own shades, so every
// colorway's gradient (Lime's light green at the bottom) keeps them readable, light and dark.
TEST_F(SceneContrast, HeadersReadInEveryColorwayLightAndDark) {
    start(AppearanceMode::light);
    for (const Colorway& colorway : Colorway::builtIn()) {
        store->choose(colorway.id);
        for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
            turn(mode);
            const QString look =
                QString::fromStdString(colorway.id) + (mode == AppearanceMode::dark ? " dark" : " light");
            const QStringList problems = faint(look, onHeader);
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        }
    }
}

// A skin of solid surfaces and a 15-point face, with colours of its own for light drawing only: its
// secondary colour ("muted") reads on its surfaces, and its surfaces are tinted, so the fixed inks made
// for a white window fall short on them.
SkinManifest parchment() {
    SkinManifest manifest;
    manifest.id = "parchment";
    manifest.name = "Parchment";
    manifest.fonts = SkinFonts{.ui = SkinFont{"fonts/ui.ttf", 15}, .log = SkinFont{"fonts/ui.ttf", 15}};
    manifest.colorway = SkinColorway{.light = Palette{.accent = "#7a4a12",
                                                      .accent2 = "#9a6a32",
                                                      .highlight = "#c08a30",
                                                      .stripInk = "#ffffff",
                                                      .ink = "#2a2016",
                                                      .paper = "#fbf3dc",
                                                      .card = "#f4e8c8",
                                                      .line = "#c8b890",
                                                      .muted = "#6a5a44",
                                                      .mine = "#1d4f91",
                                                      .theirs = "#8a2020",
                                                      .online = "#2e7d32",
                                                      .away = "#b26a00"}};
    const auto solid = [](const char* color, const char* ink) {
        return SkinSurface{.fill = SkinFill{.type = "solid", .color = color}, .ink = ink};
    };
    manifest.surfaces = std::map<std::string, SkinSurface>{
        {"window", solid("#f1e4c0", "#2a2016")},
        {"strip",
         {.fill = SkinFill{.type = "linear",
                           .angle = 90,
                           .colors = std::vector<std::string>{"#7a4a12", "#5a3a10"}},
          .ink = "#ffffff"}},
        {"panel", solid("#efe0b8", "#2a2016")},
        {"buddyList", solid("#fbf3dc", "#2a2016")},
        {"input", solid("#fffaf0", "#1a1a1a")},
    };
    return manifest;
}

class SkinnedSceneContrast : public SceneContrast {
protected:
    SkinnedSceneContrast() : SceneContrast({"velmorin", "--skin", package().toStdString()}) {}

    static QString package() {
        static QTemporaryDir folder;
        const QString root = folder.filePath(QStringLiteral("parchment"));
        QDir().mkpath(root + "/fonts");
        QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                    root + "/fonts/ui.ttf");
        return testing::skinPackage(root, parchment(), folder.filePath(QStringLiteral("parchment.velskin")));
    }
};

// Secondary and faded text, status colours and symbols read on a skin's own surfaces, whether the
// desktop is light or turns dark under it.
TEST_F(SkinnedSceneContrast, EverySceneReadsOnTheSkinsSurfacesLightAndDark) {
    start(AppearanceMode::light);
    ASSERT_NE(LookSource::shared().look().skin, nullptr);
    const QStringList light = faint("skin, light desktop");
    EXPECT_TRUE(light.isEmpty()) << light.join('\n').toStdString();
    turn(AppearanceMode::dark);
    const QStringList dark = faint("skin, dark desktop");
    EXPECT_TRUE(dark.isEmpty()) << dark.join('\n').toStdString();
}

} // namespace
} // namespace velmorin
