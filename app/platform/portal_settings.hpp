#pragma once
// The desktop's own settings as the Settings portal gives them (org.freedesktop.portal.Settings on
// the session bus): a value is read once when first watched, kept, and followed through the portal's
// change notifications. Without a portal every value is absent and nothing is ever reported.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

#include <map>
#include <optional>
#include <utility>

namespace velmorin {

class PortalSettings : public QObject {
    Q_OBJECT

public:
    explicit PortalSettings(QDBusConnection bus, QObject* parent = nullptr);
    // The process's reader, on the session bus.
    static PortalSettings& shared();

    // Starts following a setting; `changed` reports it when the first reading arrives and on every change.
    void watch(const QString& group, const QString& key);
    // The value known now; nothing until it was read, or when the desktop has no such setting.
    std::optional<QVariant> value(const QString& group, const QString& key) const;

signals:
    void changed(const QString& group, const QString& key);

private slots:
    // The portal's SettingChanged(group, key, value).
    void settingChanged(const QDBusMessage& message);

private:
    void store(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    std::map<std::pair<QString, QString>, std::optional<QVariant>> values_;
};

// What the desktop's settings mean to the windows.
namespace DesktopLook {
// Reduce Motion: the desktop asks for no animations; with no answer, animations run.
bool reduceMotion(const PortalSettings& settings);
enum class Scheme { noPreference, dark, light };
// The desktop's light or dark preference; no preference when absent or unknown.
Scheme colorScheme(const PortalSettings& settings);
// Starts following both.
void watch(PortalSettings& settings);
} // namespace DesktopLook

} // namespace velmorin
