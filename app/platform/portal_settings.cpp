/*
 * Keeps a local copy of chosen desktop settings, filled over D-Bus without blocking. Watching a
 * setting creates an empty entry and sends one read; the answer and later change signals both end
 * in the same store step, which announces only real differences. Readers look at the copy alone,
 * so a setting has to be watched before it can have a value. The functions at the end turn the raw
 * values into what the windows need and fall back to a neutral answer when a value is absent or of
 * the wrong type.
 */
#include "app/platform/portal_settings.hpp"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velmorin {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

// Older portals wrap the value in a second variant; take the innermost.
QVariant unwrapped(QVariant value) {
    // Each turn takes off one wrapper, so a bool inside two variants comes out after two; the
    // limit of four keeps odd nesting from going on.
    for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        // A variant inside an argument the reply did not demarshall.
        const auto argument = value.value<QDBusArgument>();
        QDBusVariant inner;
        argument >> inner;
        return unwrapped(inner.variant());
    }
    return value;
}

} // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (bus_.isConnected()) {
        bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QDBusMessage)));
    }
}

PortalSettings& PortalSettings::shared() {
    // Allocated and never deleted, so it isn't torn down among the other statics when the process
    // exits.
    static PortalSettings* const settings = new PortalSettings(QDBusConnection::sessionBus());
    return *settings;
}

void PortalSettings::watch(const QString& group, const QString& key) {
    const auto name = std::make_pair(group, key);
    if (values_.contains(name) || !bus_.isConnected()) {
        return;
    }
    // Entered before the answer is there: a second watch of the same setting then sends no second
    // read, and a change signal that arrives first is already accepted. After a failed read the
    // entry stays too, so only a change signal can fill it.
    values_.emplace(name, std::nullopt);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    // Never on the main thread's time: the reading arrives when the portal answers.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *done;
                if (reply.isError()) {
                    // No portal, or no such setting: the value stays absent.
                    return;
                }
                store(group, key, unwrapped(reply.argumentAt(0)));
            });
}

std::optional<QVariant> PortalSettings::value(const QString& group, const QString& key) const {
    const auto found = values_.find({group, key});
    return found == values_.end() ? std::nullopt : found->second;
}

void PortalSettings::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3) {
        return;
    }
    const QString group = arguments[0].toString();
    const QString key = arguments[1].toString();
    // The signal carries changes of settings nobody here watches; those are dropped.
    if (values_.contains({group, key})) {
        store(group, key, unwrapped(arguments[2]));
    }
}

void PortalSettings::store(const QString& group, const QString& key, const QVariant& value) {
    auto& kept = values_[{group, key}];
    // A read that brings the value a signal already stored causes no second `changed`.
    if (kept && *kept == value) {
        return;
    }
    kept = value;
    emit changed(group, key);
}

namespace DesktopLook {

bool reduceMotion(const PortalSettings& settings) {
    const auto value = settings.value(interfaceGroup, animationsKey);
    // Only a real bool that is false counts; a missing value or another type leaves animations on.
    return value && value->userType() == QMetaType::Bool && !value->toBool();
}

Scheme colorScheme(const PortalSettings& settings) {
    const auto value = settings.value(appearanceGroup, schemeKey);
    if (!value || !value->canConvert<uint>()) {
        return Scheme::noPreference;
    }
    // The portal's own numbering: 1 prefers dark, 2 prefers light, and 0 or an unknown number
    // means no preference.
    switch (value->toUInt()) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return Scheme::noPreference;
    }
}

void watch(PortalSettings& settings) {
    settings.watch(interfaceGroup, animationsKey);
    settings.watch(appearanceGroup, schemeKey);
}

} // namespace DesktopLook
} // namespace velmorin
