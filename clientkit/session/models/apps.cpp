/*
 * Holds the apps a server offers and answers questions about them, shows alerts of buddies going
 * live, and hands out the pending link and members' app records. A buddy going live passes through
 * apply into the alert list, which is replaced as a whole through its setter, and gets a timer
 * that ends in dismissLiveAlert. Alerts and timers are kept apart but tied by the alert's id, so
 * whatever clears one has to mind the other. The same holds for challenges in progress and their
 * ends, which apps_challenges.cpp fills.
 */
#include "clientkit/session/models/apps.hpp"

#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

constexpr std::chrono::seconds liveAlertLifetime{900};

} // namespace

// The expiries are given the same bound as the alerts shown, so there is room for one timer to
// each alert.
Apps::Apps(ChatClient& session, UserDefaults& defaults, Timers& timers, std::shared_ptr<SoundPlayer> sounds,
           QObject* parent)
    : QObject(parent), session_(session), defaults_(defaults), timers_(timers), sounds_(std::move(sounds)),
      liveAlertExpiries_(liveAlertsShown) {}

// Defined here because the header only declares Timer, and destroying the maps of unique_ptr needs
// the complete type.
Apps::~Apps() = default;

// Ties each piece of state to how long it lives and what to call when that ends. The offered apps
// last for one sign-on, the rest for the account. Games and alerts name a function instead of a
// plain signal because their timers must go as well.
const std::vector<Lived<Apps>>& Apps::lifetimes() {
    static const std::vector<Lived<Apps>> table{
        lived<&State::apps>(Lifetime::signOn, &Apps::appsChanged),
        lived<&State::challengeGames>(Lifetime::account, &Apps::challengeGamesEnded),
        lived<&State::challengeInvites>(Lifetime::account, &Apps::challengeInvitesChanged),
        lived<&State::liveAlerts>(Lifetime::account, &Apps::liveAlertsEnded),
        lived<&State::liveAlertsLetGo, Apps>(Lifetime::account, nullptr),
        lived<&State::pendingLink>(Lifetime::account, &Apps::pendingLinkChanged),
    };
    return table;
}

// A timer left running would later dismiss an alert of an account that is no longer there.
void Apps::liveAlertsEnded() {
    liveAlertExpiries_.clear();
    emit liveAlertsChanged();
}

void Apps::challengeGamesEnded() {
    challengeEnds_.clear();
    emit challengeGamesChanged();
}

// The pointer leads into state_.apps and is good until that list is replaced. Whoever needs the
// app across a request copies it first, as openGameTable does. Null when the app isn't offered.
const AppInfo* Apps::app(std::string_view id) const {
    const auto offered = std::find_if(state_.apps.begin(), state_.apps.end(),
                                      [&](const AppInfo& info) { return info.id == id; });
    return offered != state_.apps.end() ? &*offered : nullptr;
}

// Returns copies, so the result outlasts a change of the offered apps. An app with no list of
// games, or an empty one, is left out.
Apps::GamesOffered Apps::challengeGamesOffered() const {
    GamesOffered offered;
    for (const AppInfo& app : state_.apps) {
        if (app.games && !app.games->empty()) {
            offered.emplace_back(app, *app.games);
        }
    }
    return offered;
}

std::optional<std::string> Apps::gameEmoji(std::string_view app, std::string_view game) const {
    // Written with this-> because the parameter hides the method of the same name.
    const AppInfo* offered = this->app(app);
    if (offered == nullptr || !offered->games) {
        return std::nullopt;
    }
    const auto& games = *offered->games;
    const auto found = std::find_if(games.begin(), games.end(),
                                    [&](const AppGame& candidate) { return candidate.id == game; });
    if (found == games.end()) {
        return std::nullopt;
    }
    return utf8Of(found->emoji);
}

// The buddy's number is remembered before the setting is looked at, so it is kept even when alerts
// are switched off.
void Apps::apply(const server::BuddyLive& message) {
    session_.buddyList().remember(utf8Of(message.name), message.number);
    if (defaults_.flag(liveAlertsKey) == false) {
        return;
    }
    std::vector<LiveAlert> alerts = state_.liveAlerts;
    // One alert to a buddy, whatever the case of the name: the newer one replaces the older and
    // goes to the end.
    std::erase_if(alerts, [&](const LiveAlert& alert) {
        return unicode::caseInsensitiveEqual(utf8Of(alert.name), utf8Of(message.name));
    });
    const LiveAlert alert = LiveAlert::make(utf8Of(message.name), message.activity);
    alerts.push_back(alert);
    // The list runs from oldest to newest, so the surplus is cut from the front: with three shown,
    // a fourth removes the first and adds 1 to the count let go.
    if (alerts.size() > liveAlertsShown) {
        state_.liveAlertsLetGo += alerts.size() - liveAlertsShown;
        alerts.erase(alerts.begin(), alerts.end() - liveAlertsShown);
    }
    setLiveAlerts(alerts);
    sounds_->play(SoundEvent::doorOpen);
    if (ClientPlatform* platform = Platform::current()) {
        platform->requestAttention();
    }

    // Expiries that have run are dropped here rather than inside their own callback, and so are those
    // of alerts pushed out by the bound or by the buddy's newer one: a stream of buddies going live
    // keeps one timer for each alert shown, not one for every alert of the last fifteen minutes.
    liveAlertExpiries_.eraseIf([&alerts](const QUuid& id, const std::unique_ptr<Timer>& expiry) {
        return !expiry->isActive() || std::none_of(alerts.begin(), alerts.end(),
                                                   [&](const LiveAlert& shown) { return shown.id == id; });
    });
    // Reached after the clearing above, which leaves at most two other expiries, so the new one
    // fits within the bound of three. The slot starts empty and is filled at once.
    std::unique_ptr<Timer>& expiry = liveAlertExpiries_.at(alert.id);
    expiry = timers_.make();
    // The id is captured by value, since the local alert is gone when this runs. The timer belongs
    // to this object, so it doesn't outlive the captured pointer.
    expiry->start(liveAlertLifetime, [this, id = alert.id] { dismissLiveAlert(id); });
}

// Serves both the member's click and the expiry. The timer is left alone, because this may be
// running inside its callback. After a click it may still fire later, finds no alert with the id
// and removes nothing.
void Apps::dismissLiveAlert(const QUuid& id) {
    std::vector<LiveAlert> alerts = state_.liveAlerts;
    std::erase_if(alerts, [&](const LiveAlert& shown) { return shown.id == id; });
    if (alerts.empty()) {
        // The count of alerts let go starts over once none is shown.
        state_.liveAlertsLetGo = 0;
    }
    setLiveAlerts(alerts);
}

// Copied before clearing, since the setter empties the state; a second call returns nothing.
std::optional<std::string> Apps::takePendingLink() {
    std::optional<std::string> link = state_.pendingLink;
    setPendingLink(std::nullopt);
    return link;
}

// When signed off or without the capability, done runs before this returns; otherwise it runs
// later, with the reply or the loss of the connection. It is called untested, so it must not be
// empty.
void Apps::appRecords(const std::string& name, RecordsDone done) {
    if (session_.state() != ChatClient::State::signedOn || !session_.serverSupports(Capability::challenges)) {
        done({});
        return;
    }
    session_.request(
        client::GetAppRecords{.name = name},
        [done](const ServerMessage& reply) {
            const auto* records = std::get_if<server::AppRecordsMessage>(&reply);
            // Any other reply, a refusal included, becomes an empty list and counts as taken, so
            // the caller can't tell a refusal from a member without records.
            done(records != nullptr ? records->apps : std::vector<AppRecords>{});
            return Reply::taken;
        },
        [done] { done({}); });
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_apps.cpp"
