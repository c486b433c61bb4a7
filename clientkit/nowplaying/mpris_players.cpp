/*
 * Follows the media players on the bus with asynchronous calls and emits heard() for what they
 * report. A player found by the initial ListNames call or by a NameOwnerChanged signal goes to
 * appeared(), which notes its owner; refresh() then fetches its Identity, and readState() its
 * properties. A PropertiesChanged signal leads straight to readState(). owners_ and identities_
 * tie these steps together: a player can leave while a call is under way, so the replies check the
 * maps before they act.
 */
#include "clientkit/nowplaying/mpris_players.hpp"

#include "clientkit/logging/log.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>

namespace velmorin {
namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Maps arrive as QDBusArgument until someone reads them with their type.
QVariantMap asMap(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    // An absent value becomes an empty map here, so a player without metadata yields a report
    // without title and artist.
    return value.toMap();
}

// A value counts only when the player sent it as text (a list of texts, for artists).
std::optional<std::string> text(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QString>()) {
        return value.toString().toStdString();
    }
    return std::nullopt;
}

// Takes a list that is already decoded, one still packed as a QDBusArgument, or a single text. The
// artists "A" and "B" become "A, B"; an empty list gives an empty text, not an absent one.
std::optional<std::string> texts(const QVariant& value) {
    QStringList list;
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        list = value.toStringList();
    } else if (value.canConvert<QDBusArgument>()) {
        list = qdbus_cast<QStringList>(value.value<QDBusArgument>());
    } else {
        return text(value);
    }
    return list.join(QStringLiteral(", ")).toStdString();
}

PlayerReport reportFrom(const QVariantMap& properties) {
    const QVariantMap metadata = asMap(properties.value(QStringLiteral("Metadata")));
    return PlayerReport{.state = text(properties.value(QStringLiteral("PlaybackStatus"))),
                        .title = text(metadata.value(QStringLiteral("xesam:title"))),
                        .artist = texts(metadata.value(QStringLiteral("xesam:artist")))};
}

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus, QObject* parent)
    : MusicPlayers(parent), bus_(std::move(bus)) {
    // The second test protects the calls on interface() below, which is null without a connection.
    available_ = bus_.isConnected() && bus_.interface() != nullptr;
    if (!available_) {
        Log::app().info("now playing: no session bus, so no music players");
        return;
    }
    // Subscribing comes before ListNames, so a player that starts in between is not missed. The
    // slots are named by text, so their signatures here must match the declarations in the header.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    // The empty service name takes the signal from every sender at this object path;
    // propertiesChanged() then sorts out the known ones.
    bus_.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));

    auto* watcher =
        new QDBusPendingCallWatcher(bus_.interface()->asyncCall(QStringLiteral("ListNames")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (reply.isError()) {
            return;
        }
        for (const QString& name : reply.value()) {
            // A name that is already in owners_ was announced by NameOwnerChanged while this reply
            // was on its way.
            if (!name.startsWith(prefix) || owners_.contains(name)) {
                continue;
            }
            // The unique name is needed because signals carry it as their sender, not the
            // well-known name.
            auto* owner = new QDBusPendingCallWatcher(
                bus_.interface()->asyncCall(QStringLiteral("GetNameOwner"), name), this);
            connect(owner, &QDBusPendingCallWatcher::finished, this,
                    [this, name](QDBusPendingCallWatcher* ownerCall) {
                        ownerCall->deleteLater();
                        const QDBusPendingReply<QString> ownerReply = *ownerCall;
                        // Asked again because NameOwnerChanged may have entered the player during
                        // this call; that newer owner must not be overwritten.
                        if (!ownerReply.isError() && !owners_.contains(name)) {
                            appeared(name, ownerReply.value());
                        }
                    });
        }
    });
}

std::unique_ptr<MprisPlayers> MprisPlayers::sessionBus() {
    return std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    Q_UNUSED(oldOwner);
    if (!name.startsWith(prefix)) {
        return;
    }
    // An empty new owner means the name has left the bus. Only a player that was entered is
    // reported as gone, with an empty name if its Identity had not arrived yet.
    if (newOwner.isEmpty()) {
        if (owners_.remove(name) > 0) {
            emit heard(name, identities_.take(name), PlayerReport{});
        }
        return;
    }
    // The new owner may be another program, so the old Identity is dropped. Until the new one
    // arrives, this also makes readState() discard replies still under way.
    identities_.remove(name);
    appeared(name, newOwner);
}

void MprisPlayers::appeared(const QString& player, const QString& owner) {
    owners_.insert(player, owner);
    refresh(player);
}

void MprisPlayers::propertiesChanged(const QDBusMessage& message) {
    // The signal says who sent it; only players we know by their unique name are read again.
    for (auto it = owners_.cbegin(); it != owners_.cend(); ++it) {
        // The signal's own contents are not used, as they may cover only some properties; the full
        // state is read instead. One program can own several player names, so the loop goes on
        // after a match. readState() only starts a call and leaves owners_ alone, which keeps the
        // iterator valid.
        if (it.value() == message.service()) {
            readState(it.key());
        }
    }
}

void MprisPlayers::refresh(const QString& player) {
    // An Identity is kept until the name leaves or changes hands, so a known player goes straight
    // to its state.
    if (identities_.contains(player)) {
        readState(player);
        return;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, QStringLiteral("Get"));
    get << rootInterface << QStringLiteral("Identity");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, player](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (!owners_.contains(player)) {
            return;
        }
        // Get wraps the property in a variant of its own, hence the second unwrapping. A failed
        // call counts as an empty Identity and does not stop the player from being read.
        const QDBusPendingReply<QDBusVariant> reply = *call;
        QString identity = reply.isError() ? QString() : reply.value().variant().toString();
        // A player without a name of its own is called by its bus name.
        if (identity.isEmpty()) {
            // "org.mpris.MediaPlayer2.example" is then called "example", as the prefix includes
            // the final dot.
            identity = player.mid(prefix.size());
        }
        identities_.insert(player, identity);
        readState(player);
    });
}

void MprisPlayers::readState(const QString& player) {
    // A single GetAll brings the playback state and the metadata in one reply, so the two belong
    // together.
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(player, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    getAll << playerInterface;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, player](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (!owners_.contains(player) || !identities_.contains(player)) {
            return;
        }
        const QDBusPendingReply<QVariantMap> reply = *call;
        // A failed call is still reported, with an empty report that reads as "not playing".
        emit heard(player, identities_.value(player),
                   reply.isError() ? PlayerReport{} : reportFrom(reply.value()));
    });
}

} // namespace velmorin
