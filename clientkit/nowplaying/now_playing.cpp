/*
 * Turns news from music players and running programs into one activity to share. Signals from
 * either source first change a private table, games_ or tracks_ with playerOrder_, and then call
 * update(), which picks afresh from the tables and the two settings switches. A settings change
 * goes straight to update(), since the tables are kept up whatever the switches say. isGame()
 * decides what enters games_, both for the first list taken in the constructor and for later
 * changes. update() stores and signals a new choice at once but leaves onChange to a timer.
 */
#include "clientkit/nowplaying/now_playing.hpp"

#include "clientkit/nowplaying/mpris_players.hpp"
#include "clientkit/nowplaying/process_apps.hpp"
#include "clientkit/nowplaying/program_paths.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <array>
#include <ranges>

namespace velmorin {
namespace {

// Game stores and compatibility layers: they start games but are never the game being played.
// Matched against desktop-entry ids and program file names.
constexpr std::array<std::string_view, 14> launchers{
    "steam",      "com.valvesoftware.Steam",
    "heroic",     "com.heroicgameslauncher.hgl",
    "lutris",     "net.lutris.Lutris",
    "itch",       "io.itch.itch",
    "bottles",    "com.usebottles.bottles",
    "crossover",  "com.codeweavers.CrossOver",
    "minigalaxy", "io.github.sharkwouter.Minigalaxy",
};

bool isLauncher(std::string_view id) {
    return std::ranges::find(launchers, id) != launchers.end();
}

// The freedesktop main category of games, or one of its sub-categories ("PuzzleGame").
bool isGameCategory(std::string_view category) {
    return category.ends_with("Game");
}

} // namespace

NowPlaying::NowPlaying(UserDefaults& defaults, std::unique_ptr<MusicPlayers> players,
                       std::unique_ptr<RunningApps> apps, Timers& timers, QObject* parent)
    : QObject(parent), defaults_(defaults), players_(std::move(players)), apps_(std::move(apps)),
      pending_(timers.make()) {
    connect(players_.get(), &MusicPlayers::heard, this, &NowPlaying::heard);
    connect(apps_.get(), &RunningApps::changed, this, &NowPlaying::appChanged);
    const auto own = apps_->ownExecutable();
    // running() lists the latest start last, which is the order games_ needs: update() looks from
    // the back.
    for (const RunningApp& app : apps_->running()) {
        if (isGame(app, own)) {
            games_.push_back(app);
        }
    }
    connect(&defaults_, &UserDefaults::changed, this, [this] { update(); });
}

NowPlaying::~NowPlaying() = default;

std::unique_ptr<NowPlaying> NowPlaying::system(UserDefaults& defaults, Timers& timers) {
    return std::make_unique<NowPlaying>(defaults, MprisPlayers::sessionBus(),
                                        std::make_unique<ProcessApps>(timers), timers);
}

bool NowPlaying::isGame(const RunningApp& app, const std::optional<std::string>& ownExecutable) {
    if (!app.regular || !app.executable) {
        return false;
    }
    // When the own path is unknown, this comparison fails for an app that has a path, so nothing
    // is shut out by it.
    if (app.executable == ownExecutable) {
        return false;
    }
    // A store's game folder decides before the launcher checks: some games call their own start
    // program a launcher.
    if (app.executable->find(ProgramPaths::storeGameFolder) != std::string::npos) {
        return true;
    }
    // Folding the case lets "Foo Launcher" and "foo launcher" meet the same test. An app without a
    // name goes on to the next check.
    if (unicode::caseFolded(app.name.value_or("")).find("launcher") != std::string::npos) {
        return false;
    }
    if (isLauncher(app.appId.value_or("")) || isLauncher(ProgramPaths::baseName(*app.executable))) {
        return false;
    }
    return std::ranges::any_of(app.categories, isGameCategory);
}

void NowPlaying::heard(const QString& player, const QString& name, const PlayerReport& report) {
    const std::string key = player.toStdString();
    // A player gets its place when it is first heard, playing or not, and keeps it after stopping.
    // If A was heard before B and both play, A's track is chosen; when A pauses, its track is
    // erased and B's takes over.
    if (std::ranges::find(playerOrder_, key) == playerOrder_.end()) {
        playerOrder_.push_back(key);
    }
    const bool playing = report.state == "Playing" && report.title && !report.title->empty();
    if (playing) {
        tracks_[key] =
            Activity{.kind = std::string(Activity::music),
                     .title = *report.title,
                     .detail = report.artist && !report.artist->empty() ? report.artist : std::nullopt,
                     .source = name.toStdString()};
    } else {
        tracks_.erase(key);
    }
    update();
}

void NowPlaying::appChanged(const RunningApp& app, bool quit) {
    // Taking out the old entry first keeps one entry per process and moves a game that is reported
    // again to the end, where update() looks first.
    std::erase_if(games_, [&](const RunningApp& game) { return game.pid == app.pid; });
    if (!quit && isGame(app, apps_->ownExecutable())) {
        games_.push_back(app);
    }
    update();
}

void NowPlaying::update() {
    std::optional<Activity> candidate;
    bool gameChosen = false;
    if (defaults_.flag(Keys::games).value_or(false)) {
        for (const RunningApp& game : std::views::reverse(games_)) {
            if (apps_->isTerminated(game)) {
                continue;
            }
            // The newest running game decides, even when it has no name to show.
            if (game.name) {
                candidate = Activity{.kind = std::string(Activity::game), .title = *game.name};
                gameChosen = true;
            }
            // Older games are not tried. If this one had no name, gameChosen is still false and a
            // track may be picked below.
            break;
        }
    }
    if (!gameChosen && defaults_.flag(Keys::music).value_or(false)) {
        for (const std::string& player : playerOrder_) {
            if (auto track = tracks_.find(player); track != tracks_.end()) {
                candidate = track->second;
                break;
            }
        }
    }
    // An unchanged choice neither signals nor starts the wait again, so repeated reports of the
    // same track do not put off onChange.
    if (candidate == current_) {
        return;
    }
    current_ = std::move(candidate);
    emit currentChanged();
    // The callback reads current_ when it runs, not a copy taken now, so after several quick
    // changes it hands over the latest choice.
    pending_->start(settleTime, [this] {
        if (onChange) {
            onChange(current_);
        }
    });
}

} // namespace velmorin
