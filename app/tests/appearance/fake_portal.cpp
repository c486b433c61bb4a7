/*
 * Registers an object and then a name on the given bus and serves one table: change() stores an
 * entry before signalling it, so a Read() made on hearing the signal finds the new value.
 */
#include "app/tests/appearance/fake_portal.hpp"

namespace velmorin::testing {
namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");

} // namespace

bool FakePortal::publish() {
    // The object goes first, so a caller who finds the name also finds the path answering.
    return bus_.registerObject(path, this, QDBusConnection::ExportAllSlots) && bus_.registerService(service);
}

void FakePortal::withdraw() {
    bus_.unregisterService(service);
    bus_.unregisterObject(path);
}

void FakePortal::change(const QString& group, const QString& key, const QVariant& value) {
    values[{group, key}] = value;
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus_.send(signal);
}

QDBusVariant FakePortal::Read(const QString& group, const QString& key, const QDBusMessage& message) {
    ++reads;
    const auto found = values.find({group, key});
    if (found == values.end()) {
        // Keeps Qt from replying with the empty value returned below: the error is the call's only
        // answer.
        message.setDelayedReply(true);
        bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                           QStringLiteral("Requested setting not found")));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
}

} // namespace velmorin::testing
