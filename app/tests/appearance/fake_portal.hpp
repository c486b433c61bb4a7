#pragma once
// A Settings portal of the test's own on the session bus: answers Read from a table, wrapping each
// value once more as some portals do, and announces changes with SettingChanged.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <map>
#include <utility>

namespace velmorin::testing {

// The portal's colour scheme: its group and key.
inline const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
inline const QString colorScheme = QStringLiteral("color-scheme");

// Inside the private session bus of the OnSessionBus tests, where a portal of the test's own may be
// published.
inline bool insideScratchBus() {
    return qEnvironmentVariableIsSet("VELMORIN_KEYRING_INNER");
}

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    std::map<std::pair<QString, QString>, QVariant> values;
    int reads = 0;

    // Takes the portal's name and path on its bus; false when another portal holds them.
    bool publish();
    void withdraw();
    void change(const QString& group, const QString& key, const QVariant& value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message);

private:
    QDBusConnection bus_;
};

} // namespace velmorin::testing
