// The desktop's settings through the Settings portal: against a portal of the test's own on the
// private session bus of the app.appearanceBus test (elsewhere those cases skip), and without one.
#include "app/platform/portal_settings.hpp"
#include "app/tests/app_test_support.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace velmorin {
namespace {

using testing::eventually;

bool insideScratchBus() { return qEnvironmentVariableIsSet("VELMORIN_KEYRING_INNER"); }

// Answers Read from a table, as a portal that wraps each value once more does, and announces changes.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    std::map<std::pair<QString, QString>, QVariant> values;
    int reads = 0;

    void change(const QString& group, const QString& key, const QVariant& value) {
        values[{group, key}] = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(signal);
    }

public slots:
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message) {
        ++reads;
        const auto found = values.find({group, key});
        if (found == values.end()) {
            message.setDelayedReply(true);
            bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
    }

private:
    QDBusConnection bus_;
};

const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animations = QStringLiteral("enable-animations");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString scheme = QStringLiteral("color-scheme");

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
    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake portal"));
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal(portalBus);
    portal.values[{interfaceGroup, animations}] = false;
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    PortalSettings settings(QDBusConnection::sessionBus());
    std::vector<QString> heard;
    QObject::connect(&settings, &PortalSettings::changed, [&](const QString&, const QString& key) { heard.push_back(key); });
    DesktopLook::watch(settings);
    DesktopLook::watch(settings); // watching again asks nothing more
    ASSERT_TRUE(eventually([&] { return DesktopLook::reduceMotion(settings); }));
    EXPECT_EQ(portal.reads, 2);
    // The desktop has no colour scheme: no preference, and no change reported for it.
    EXPECT_EQ(DesktopLook::colorScheme(settings), DesktopLook::Scheme::noPreference);
    EXPECT_EQ(heard, std::vector<QString>{animations});

    portal.change(interfaceGroup, animations, true);
    ASSERT_TRUE(eventually([&] { return !DesktopLook::reduceMotion(settings); }));
    portal.change(appearanceGroup, scheme, 1U);
    ASSERT_TRUE(eventually([&] { return DesktopLook::colorScheme(settings) == DesktopLook::Scheme::dark; }));
    portal.change(appearanceGroup, scheme, 2U);
    ASSERT_TRUE(eventually([&] { return DesktopLook::colorScheme(settings) == DesktopLook::Scheme::light; }));
    // A setting nobody watches is not kept.
    portal.change(QStringLiteral("org.example"), QStringLiteral("other"), 5);
    portal.change(interfaceGroup, animations, false);
    ASSERT_TRUE(eventually([&] { return DesktopLook::reduceMotion(settings); }));
    EXPECT_EQ(settings.value(QStringLiteral("org.example"), QStringLiteral("other")), std::nullopt);
    EXPECT_EQ(portal.reads, 2);

    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake portal"));
}

} // namespace
} // namespace velmorin

#include "portal_settings_test.moc"
