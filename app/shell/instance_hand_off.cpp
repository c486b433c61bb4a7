/*
 * Uses ownership of one D-Bus name to decide which start is the running client. claim() takes the
 * name and exports an object whose slots pass calls on to the handlers; handTo() is the other
 * side, sending Activate or Open to that name and waiting for the reply.
 */
#include "app/shell/instance_hand_off.hpp"

#include "clientkit/logging/log.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace velmorin {
namespace {

constexpr int handOffTimeoutMs = 5000;

QString interfaceName() {
    return QStringLiteral("org.freedesktop.Application");
}

} // namespace

InstanceHandOff* InstanceHandOff::claim(QDBusConnection bus, Handlers handlers, QObject* parent) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return nullptr;
    }
    // Without DontQueueService a later start would be lined up for the name instead of being
    // refused; DontAllowReplacement keeps the name with its first owner.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(serviceName),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        return nullptr;
    }
    auto* handOff = new InstanceHandOff(std::move(handlers), parent);
    // Only slots marked Q_SCRIPTABLE can be called over the bus.
    bus.registerObject(QString::fromLatin1(objectPath), handOff, QDBusConnection::ExportScriptableSlots);
    return handOff;
}

bool InstanceHandOff::handTo(QDBusConnection bus, const std::vector<QString>& items) {
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call;
    // No items means Activate, which only brings the client forward; otherwise a single Open
    // carries them all.
    if (items.empty()) {
        call =
            QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                           interfaceName(), QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        call =
            QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                           interfaceName(), QStringLiteral("Open"));
        call << QStringList(items.begin(), items.end()) << QVariantMap();
    }
    // Blocks for at most 5 seconds. An error reply or a timeout is not a ReplyMessage and so gives
    // false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, handOffTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void InstanceHandOff::Activate(const QVariantMap&) {
    Log::app().info("another start asked to come forward");
    if (handlers_.reopen) {
        handlers_.reopen();
    }
}

void InstanceHandOff::Open(const QStringList& uris, const QVariantMap&) {
    // Logs how many items came, not what they are.
    Log::app().info("another start handed over " + std::to_string(uris.size()) + " item(s)");
    if (handlers_.open) {
        handlers_.open(std::vector<QString>(uris.begin(), uris.end()));
    }
}

// Belongs to the interface, so it is present and callable, but has no effect here.
void InstanceHandOff::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {}

} // namespace velmorin
