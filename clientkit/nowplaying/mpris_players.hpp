#pragma once
// Music players on the session bus that speak the common media-player interface (MPRIS). Every such
// player is heard: when it appears, when its playback state or track changes and when it leaves.
// Calls to players never block; a player that does not answer is simply not heard.
#include "clientkit/nowplaying/music_players.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QString>

#include <memory>

namespace velmorin {

class MprisPlayers final : public MusicPlayers {
    Q_OBJECT

public:
    explicit MprisPlayers(QDBusConnection bus, QObject* parent = nullptr);
    static std::unique_ptr<MprisPlayers> sessionBus();

    // False when there is no session bus.
    bool available() const { return available_; }

private:
    Q_SLOT void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    Q_SLOT void propertiesChanged(const QDBusMessage& message);
    void appeared(const QString& player, const QString& owner);
    void refresh(const QString& player);
    void readState(const QString& player);

    QDBusConnection bus_;
    bool available_ = false;
    // Well-known player name to its current unique bus name.
    QMap<QString, QString> owners_;
    // Well-known player name to the name it gives itself.
    QMap<QString, QString> identities_;
};

} // namespace velmorin
