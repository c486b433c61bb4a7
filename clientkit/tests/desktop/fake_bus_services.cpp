/*
 * Plays the service side of two desktop interfaces on the session bus, each fake on a named
 * connection that its methods look up again by that name. The media player keeps its status and
 * metadata in members: changes are stored first and then broadcast, and property reads are
 * answered from the same members, so both routes agree. The login manager holds no state and only
 * sends its signal. Replies and signals travel over the bus, so a test has to run its event loop
 * to see their effect.
 */
#include "clientkit/tests/desktop/fake_bus_services.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace velmorin::testing {
namespace {

const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

// The suffix goes into the connection name too, so players with different suffixes get separate
// connections and can run side by side.
FakeMediaPlayer::FakeMediaPlayer(const QString& suffix, const QString& identity)
    : connectionName_(QStringLiteral("fake-player-") + suffix),
      service_(QStringLiteral("org.mpris.MediaPlayer2.") + suffix), identity_(identity) {
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    // The object comes before the name: whoever reacts to the name appearing can query the player
    // at once. If the object can't be registered, the name isn't requested and registered() stays
    // false.
    registered_ = bus.registerVirtualObject(path, this) && bus.registerService(service_);
}

FakeMediaPlayer::~FakeMediaPlayer() {
    // A test may have called leave() already; the second call then finds nothing left to remove.
    leave();
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeMediaPlayer::leave() {
    // This constructor looks up the open connection of that name; it doesn't open another. The
    // connection stays open after leaving, and only the name and the object go.
    auto bus = QDBusConnection(connectionName_);
    bus.unregisterService(service_);
    bus.unregisterObject(path);
}

void FakeMediaPlayer::play(const QString& title, const QVariant& artist) {
    // The whole map is replaced, so an artist from the song before can't linger when the new one
    // has none.
    metadata_ = {{QStringLiteral("xesam:title"), title}};
    if (artist.isValid()) {
        metadata_.insert(QStringLiteral("xesam:artist"), artist);
    }
    status_ = QStringLiteral("Playing");
    announce(
        {{QStringLiteral("PlaybackStatus"), status_}, {QStringLiteral("Metadata"), QVariant(metadata_)}});
}

void FakeMediaPlayer::setStatus(const QString& status) {
    status_ = status;
    // Only the status is sent, as the metadata hasn't changed; a watcher has to keep the title it
    // knows.
    announce({{QStringLiteral("PlaybackStatus"), status_}});
}

void FakeMediaPlayer::announce(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(path, properties, QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, the changed values and the names of properties
    // invalidated without a value; that last list is empty here because the values are sent along.
    signal << playerInterface << changed << QStringList{};
    QDBusConnection(connectionName_).send(signal);
}

QString FakeMediaPlayer::introspect(const QString&) const {
    return {};
}

bool FakeMediaPlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != properties) {
        // Returning false marks the message as not handled and leaves the answer to QtDBus.
        return false;
    }
    const QString interface = message.arguments().value(0).toString();
    QVariantMap values;
    // With an empty identity the map stays empty: GetAll then succeeds with no entries, while Get
    // for Identity returns an error.
    if (interface == QStringLiteral("org.mpris.MediaPlayer2") && !identity_.isEmpty()) {
        values.insert(QStringLiteral("Identity"), identity_);
    } else if (interface == playerInterface) {
        values.insert(QStringLiteral("PlaybackStatus"), status_);
        values.insert(QStringLiteral("Metadata"), QVariant(metadata_));
    }
    if (message.member() == QStringLiteral("GetAll")) {
        connection.send(message.createReply(QVariant(values)));
        return true;
    }
    if (message.member() == QStringLiteral("Get")) {
        const QString name = message.arguments().value(1).toString();
        if (!values.contains(name)) {
            connection.send(
                message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
        } else {
            // Get is declared to return a variant, so the value is wrapped in QDBusVariant;
            // otherwise the reply would carry a bare string or map.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(values.value(name)))));
        }
        return true;
    }
    return false;
}

FakeLoginManager::FakeLoginManager() {
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    // Owning the name lets a receiver match signals by sender. No object is registered, since this
    // fake only sends.
    registered_ = bus.registerService(QStringLiteral("org.freedesktop.login1"));
}

FakeLoginManager::~FakeLoginManager() {
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeLoginManager::prepareForSleep(bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    QDBusConnection(connectionName_).send(signal);
}

} // namespace velmorin::testing
