// Following the desktop: the store learns the portal's colour scheme (against a portal of the test's
// own on the private session bus of the app.appearanceBus test; elsewhere those cases skip), the
// application's palette follows what the store forces, and screenshot mode follows nothing.
#include "app/appearance/appearance_sync.hpp"
#include "app/frame/settings_form.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/appearance/fake_portal.hpp"
#include "clientkit/appearance/appearance_store.hpp"

#include <QDBusConnection>

namespace velmorin {
namespace {

using testing::appearanceGroup;
using testing::colorScheme;
using testing::eventually;
using testing::insideScratchBus;

bool applicationDark() {
    return AppearanceSync::isDark(QApplication::palette());
}

class Following : public ::testing::Test {
protected:
    void TearDown() override {
        store.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::unique_ptr<AppearanceStore> store = std::make_unique<AppearanceStore>(*defaults);
};

TEST_F(Following, WithoutAPortalTheDesktopIsLightAndWhatTheStoreForcesIsDrawn) {
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    ASSERT_NE(AppearanceSync::start({"velmorin"}, *store, portal), nullptr);
    EXPECT_FALSE(store->systemDark());
    EXPECT_FALSE(applicationDark());
    store->choose(AppearanceMode::dark);
    EXPECT_TRUE(applicationDark());
    store->choose(AppearanceMode::system);
    EXPECT_FALSE(applicationDark());
    // A colorway that is always dark outranks the member's light.
    store->choose(AppearanceMode::light);
    store->choose("midnight");
    EXPECT_TRUE(applicationDark());
    // Gone with its store.
    store.reset();
    EXPECT_TRUE(applicationDark());
}

TEST_F(Following, TheSettingsFootersTakeTheirInkAnewWhenTheApplicationTurnsDark) {
    QWidget pane;
    auto* footer = new SettingsFooter(QStringLiteral("A footer"), &pane);
    // A footer is secondary text: drawn in the look's secondary role, not in the text's own ink.
    const auto drawnInk = [footer] { return footer->palette().color(footer->foregroundRole()); };
    EXPECT_EQ(footer->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_LT(drawnInk().lightness(), 128);
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    AppearanceSync::start({"velmorin"}, *store, portal);
    store->choose(AppearanceMode::dark);
    ASSERT_TRUE(applicationDark());
    // The widgets hear of the application's palette on the next turn of the event loop.
    EXPECT_TRUE(eventually([&] { return drawnInk().lightness() > 128; }));
    EXPECT_NE(drawnInk(), footer->palette().color(QPalette::WindowText));
}

TEST_F(Following, InScreenshotModeNothingFollows) {
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    EXPECT_EQ(AppearanceSync::start({"velmorin", "--snapshots", "/tmp/pictures"}, *store, portal), nullptr);
    store->choose(AppearanceMode::dark);
    EXPECT_FALSE(applicationDark());
}

// Named apart from the portal reader's cases, which are plain tests; picked by the same filter.
class OnSessionBusFollowing : public Following {
protected:
    void SetUp() override {
        if (!insideScratchBus()) {
            GTEST_SKIP() << "needs the scratch session bus";
        }
        portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake portal")));
        ASSERT_TRUE(portalBus->isConnected());
        fake = std::make_unique<testing::FakePortal>(*portalBus);
        fake->values[{appearanceGroup, colorScheme}] = 1U;
        ASSERT_TRUE(fake->publish());
    }
    void TearDown() override {
        if (fake) {
            fake->withdraw();
            fake.reset();
            portalBus.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake portal"));
        }
        Following::TearDown();
    }

    std::unique_ptr<QDBusConnection> portalBus;
    std::unique_ptr<testing::FakePortal> fake;
};

TEST_F(OnSessionBusFollowing, TheStoreFollowsThePortalsColourSchemeAndTheApplicationTheStore) {
    PortalSettings portal(QDBusConnection::sessionBus());
    ASSERT_NE(AppearanceSync::start({"velmorin"}, *store, portal), nullptr);
    ASSERT_TRUE(eventually([&] { return store->systemDark(); }));
    EXPECT_TRUE(applicationDark());

    fake->change(appearanceGroup, colorScheme, 0U);
    ASSERT_TRUE(eventually([&] { return !store->systemDark(); }));
    EXPECT_FALSE(applicationDark());
    // "Prefer light" is light too; the member's dark holds whatever the desktop does.
    store->choose(AppearanceMode::dark);
    EXPECT_TRUE(applicationDark());
    fake->change(appearanceGroup, colorScheme, 2U);
    fake->change(appearanceGroup, colorScheme, 1U);
    ASSERT_TRUE(eventually([&] { return store->systemDark(); }));
    store->choose(AppearanceMode::light);
    EXPECT_FALSE(applicationDark());
    EXPECT_TRUE(store->systemDark());
}

TEST_F(OnSessionBusFollowing, InScreenshotModeThePortalIsNotFollowed) {
    PortalSettings portal(QDBusConnection::sessionBus());
    ASSERT_EQ(AppearanceSync::start({"velmorin", "--snapshots", "/tmp/pictures"}, *store, portal), nullptr);
    // Another reader sees the scheme arrive; the store never hears of it.
    PortalSettings witness(QDBusConnection::sessionBus());
    DesktopLook::watch(witness);
    ASSERT_TRUE(eventually([&] { return DesktopLook::colorScheme(witness) == DesktopLook::Scheme::dark; }));
    fake->change(appearanceGroup, colorScheme, 0U);
    fake->change(appearanceGroup, colorScheme, 1U);
    ASSERT_TRUE(eventually([&] { return fake->reads >= 1; }));
    QTest::qWait(50);
    EXPECT_FALSE(store->systemDark());
    EXPECT_FALSE(applicationDark());
}

} // namespace
} // namespace velmorin
