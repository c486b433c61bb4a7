// The desktop's settings through the Settings portal: against a portal of the test's own on the
// private session bus of the app.appearanceBus test (elsewhere those cases skip), and without one.
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/appearance/fake_portal.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace velmorin {
namespace {

using testing::appearanceGroup;
using testing::colorScheme;
using testing::eventually;
using testing::FakePortal;
using testing::insideScratchBus;

const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animations = QStringLiteral("enable-animations");

TEST(PortalSettings, WithoutAPortalEverythingIsAbsentAndAnimationsRun) {
    PortalSettings settings(QDBusConnection(QStringLiteral("no bus at all")));
    DesktopLook::watch(settings);
    EXPECT_EQ(settings.value(interfaceGroup, animations), std::nullopt);
    EXPECT_FALSE(DesktopLook::reduceMotion(settings));
    EXPECT_EQ(DesktopLook::colorScheme(settings), DesktopLook::Scheme::noPreference);
}

TEST(OnSessionBus, PortalSettingsAreReadOnceAndFollowTheirChanges) {
    if (!insideScratchBus()) {
        GTEST_SKIP() << "needs the scratch session bus";
    }
    QDBusConnection portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake portal"));
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal(portalBus);
    portal.values[{interfaceGroup, animations}] = false;
    ASSERT_TRUE(portal.publish());

    PortalSettings settings(QDBusConnection::sessionBus());
    std::vector<QString> heard;
    QObject::connect(&settings, &PortalSettings::changed,
                     [&](const QString&, const QString& key) { heard.push_back(key); });
    DesktopLook::watch(settings);
    DesktopLook::watch(settings); // watching again asks nothing more
    ASSERT_TRUE(eventually([&] { return DesktopLook::reduceMotion(settings); }));
    EXPECT_EQ(portal.reads, 2);
    // The desktop has no colour scheme: no preference, and no change reported for it.
    EXPECT_EQ(DesktopLook::colorScheme(settings), DesktopLook::Scheme::noPreference);
    EXPECT_EQ(heard, std::vector<QString>{animations});

    portal.change(interfaceGroup, animations, true);
    ASSERT_TRUE(eventually([&] { return !DesktopLook::reduceMotion(settings); }));
    portal.change(appearanceGroup, colorScheme, 1U);
    ASSERT_TRUE(eventually([&] { return DesktopLook::colorScheme(settings) == DesktopLook::Scheme::dark; }));
    portal.change(appearanceGroup, colorScheme, 2U);
    ASSERT_TRUE(eventually([&] { return DesktopLook::colorScheme(settings) == DesktopLook::Scheme::light; }));
    // A setting nobody watches is not kept.
    portal.change(QStringLiteral("org.example"), QStringLiteral("other"), 5);
    portal.change(interfaceGroup, animations, false);
    ASSERT_TRUE(eventually([&] { return DesktopLook::reduceMotion(settings); }));
    EXPECT_EQ(settings.value(QStringLiteral("org.example"), QStringLiteral("other")), std::nullopt);
    EXPECT_EQ(portal.reads, 2);

    portal.withdraw();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake portal"));
}

} // namespace
} // namespace velmorin
