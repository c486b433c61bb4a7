#pragma once
// Watches the music players and the running games and keeps the one activity to share: the game
// being played or else the track that is playing, each only while its switch in the settings is on.
// A game wins over music. `current` changes at once; each change is announced through `onChange`
// 1.5 s after the last one, with the value current at that moment.
#include "clientkit/nowplaying/music_players.hpp"
#include "clientkit/nowplaying/running_apps.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "protocol/records/presence.hpp"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class NowPlaying : public QObject {
    Q_OBJECT

public:
    struct Keys {
        static constexpr std::string_view music = "nowPlaying.music";
        static constexpr std::string_view games = "nowPlaying.games";
    };
    static constexpr std::chrono::milliseconds settleTime{1500};

    NowPlaying(UserDefaults& defaults, std::unique_ptr<MusicPlayers> players,
               std::unique_ptr<RunningApps> apps, Timers& timers, QObject* parent = nullptr);
    // The desktop's music players and running programs.
    static std::unique_ptr<NowPlaying> system(UserDefaults& defaults, Timers& timers);
    ~NowPlaying() override;

    std::function<void(const std::optional<Activity>&)> onChange;

    const std::optional<Activity>& current() const { return current_; }

    // The game rule, first deciding check first.
    static bool isGame(const RunningApp& app, const std::optional<std::string>& ownExecutable);

signals:
    void currentChanged();

private:
    void heard(const QString& player, const QString& name, const PlayerReport& report);
    void appChanged(const RunningApp& app, bool quit);
    void update();

    UserDefaults& defaults_;
    std::unique_ptr<MusicPlayers> players_;
    std::unique_ptr<RunningApps> apps_;
    std::unique_ptr<Timer> pending_;
    std::optional<Activity> current_;
    // Keyed by player; `playerOrder_` lists players as first heard, which decides between two playing.
    std::map<std::string, Activity> tracks_;
    std::vector<std::string> playerOrder_;
    // The most recently activated game last.
    std::vector<RunningApp> games_;
};

} // namespace velmorin
