#pragma once
// The music players of the desktop, as one source of reports "this player now plays this track" (or
// plays nothing). The platform layer (MPRIS on the session bus) feeds it; tests emit reports directly.
#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace velmorin {

// What a player says about itself. A value that the player did not send as text is absent.
struct PlayerReport {
    // "Playing" when a track plays; anything else (or nothing) means it does not.
    std::optional<std::string> state;
    std::optional<std::string> title;
    std::optional<std::string> artist;
};

class MusicPlayers : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // `player` tells players apart; `name` is the player's own name, shown as the music's source.
    // A player that leaves sends an empty report.
    void heard(const QString& player, const QString& name, const velmorin::PlayerReport& report);
};

} // namespace velmorin
