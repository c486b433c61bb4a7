#pragma once
// The apps the server offers and what comes of them: the games to challenge buddies to, the
// challenges in progress and those waiting for an answer, the alerts of buddies going live, and an
// app's address waiting for the member's word. Applies a buddy going live and each step of a
// challenge; opens apps and links of the service's own scheme with their guards; sends challenges,
// their answers and the requests for a member's app records.
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/live_alert.hpp"
#include "clientkit/session/session_state.hpp"
#include "clientkit/session/window_opening.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/apps/app_records.hpp"
#include "protocol/records/sentence.hpp"

#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorin {

class ChatClient;
class SoundPlayer;
class Timer;
class Timers;
class UserDefaults;
struct AppGame;
struct ChallengeState;
struct ChatLine;
struct IMAction;
namespace server {
struct BuddyLive;
struct ChallengeUpdate;
struct Challenged;
} // namespace server

// Each challenge waits for the member's answer on its sheet: past the bound the oldest not on the sheet
// is let go.
using ChallengeInviteList = Keeping::WaitingList<ChallengeInvite, 20>;

struct AppsState {
    Keeping::ReplacedWhole<std::vector<AppInfo>> apps{};
    // The challenges in progress, by id.
    ChallengeGames challengeGames{};
    ChallengeInviteList challengeInvites{};
    // The newest three, each for fifteen minutes.
    std::vector<LiveAlert> liveAlerts{};
    // An http or https address an app offered that is not the app's own.
    std::optional<std::string> pendingLink{};

    bool operator==(const AppsState&) const = default;
};

class Apps : public QObject, public StateHolder<Apps, AppsState> {
    Q_OBJECT
    Q_PROPERTY(std::vector<AppInfo> apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(ChallengeGames challengeGames READ challengeGames NOTIFY challengeGamesChanged)
    Q_PROPERTY(
        std::vector<ChallengeInvite> challengeInvites READ challengeInvites NOTIFY challengeInvitesChanged)
    Q_PROPERTY(std::vector<LiveAlert> liveAlerts READ liveAlerts NOTIFY liveAlertsChanged)
    Q_PROPERTY(std::optional<std::string> pendingLink READ pendingLink NOTIFY pendingLinkChanged)

public:
    // How many challenges may wait for an answer at once; one more lets the oldest go.
    static constexpr std::size_t maxWaitingChallenges = ChallengeInviteList::most;
    // A challenge's end when the server gives none ahead (or one past all reason), and the wait for a
    // table once a challenge was accepted: the server's own end for a challenge is a minute.
    static constexpr std::chrono::seconds ownChallengeEnd{60};
    static constexpr std::chrono::minutes longestChallengeEnd{10};
    // How long after the server's end the client ends a challenge itself.
    static constexpr std::chrono::seconds challengeEndGrace{2};
    // Defaults key of the settings window: whether buddies going live are shown.
    static constexpr std::string_view liveAlertsKey = "alerts.buddyLive";
    // How many buddies going live show at once, the newest.
    static constexpr std::size_t liveAlertsShown = 3;

    Apps(ChatClient& session, UserDefaults& defaults, Timers& timers, std::shared_ptr<SoundPlayer> sounds,
         QObject* parent = nullptr);
    ~Apps() override;

    static const std::vector<Lived<Apps>>& lifetimes();

    const std::vector<AppInfo>& apps() const { return state_.apps; }
    const ChallengeGames& challengeGames() const { return state_.challengeGames; }
    const std::vector<ChallengeInvite>& challengeInvites() const { return state_.challengeInvites; }
    // How many challenges the bound let go before they were answered.
    uint64_t challengeInvitesLetGo() const { return state_.challengeInvites.letGo(); }
    const std::vector<LiveAlert>& liveAlerts() const { return state_.liveAlerts; }
    const std::optional<std::string>& pendingLink() const { return state_.pendingLink; }

    using GamesOffered = std::vector<std::pair<AppInfo, std::vector<AppGame>>>;
    GamesOffered challengeGamesOffered() const;
    std::optional<std::string> gameEmoji(std::string_view app, std::string_view game) const;
    const AppInfo* app(std::string_view id) const;

    void apply(const server::BuddyLive& message);

    // An empty list when the server refuses, lacks challenges, or the session is not signed on.
    using RecordsDone = std::function<void(const std::vector<AppRecords>& records)>;
    void appRecords(const std::string& name, RecordsDone done);

    // Links and challenges (apps_requests.cpp, apps_challenges.cpp).
    // Opens an app's page with the member's ticket, a link of the service's own scheme, or an https
    // page. A ticket only ever goes to an https address the app owns; any other address an app offers
    // waits in pendingLink for the member to confirm, without a ticket. A bare link that isn't https is
    // refused in lastError.
    void openApp(const std::optional<std::string>& app, const std::optional<std::string>& link);
    // "velmorin://room/<name>", "find", "rules" and "add/<name>"; anything else is refused in lastError.
    void openVelmorinLink(std::string_view link);
    // A gallery link or an add-buddy link from outside; anything else is refused in lastError. One the
    // member followed brings the application forward; one another program handed over waits for the
    // member, the application left where it is.
    void openAddLink(std::string_view link, WindowOpening opening = WindowOpening::byMember);
    void challenge(const std::string& name, const AppInfo& app, const AppGame& game, bool rated);
    // Takes its own copy: the invite may be one of challengeInvites(), which this changes. Those that
    // ran out behind it go with it, unanswered.
    void answerChallenge(ChallengeInvite invite, bool accept);
    // At each welcome: a challenge that ran out while the member was away is over for the server too,
    // and nothing would answer an Accept of it; one still running waits on, as the server keeps it.
    void dropRunOutChallenges();
    void apply(const server::Challenged& message);
    void apply(const server::ChallengeUpdate& message);

    // The window asks the member about the pending link once: taking it clears it.
    std::optional<std::string> takePendingLink();
    // The member closed a live alert's banner.
    void dismissLiveAlert(const QUuid& id);

    // Changed by the session's sign-on, challenge and link flows; the screenshot mode and tests fill
    // them without a server.
    void setApps(const std::vector<AppInfo>& value) { assign(&State::apps, value, &Apps::appsChanged); }
    void setChallengeGames(const ChallengeGames& value) {
        assign(&State::challengeGames, value, &Apps::challengeGamesChanged);
    }
    void setChallengeInvites(const std::vector<ChallengeInvite>& value) {
        assign(&State::challengeInvites, ChallengeInviteList(value), &Apps::challengeInvitesChanged);
    }
    void setLiveAlerts(const std::vector<LiveAlert>& value) {
        assign(&State::liveAlerts, value, &Apps::liveAlertsChanged);
    }
    void setPendingLink(const std::optional<std::string>& value) {
        assign(&State::pendingLink, value, &Apps::pendingLinkChanged);
    }

signals:
    void appsChanged();
    // Every game or invite may differ: whole replacements (a reset, the setters).
    void challengeGamesChanged();
    void challengeInvitesChanged();
    // The game under `id` came, changed or ended; no other did.
    void challengeGameChanged(const std::string& id);
    // The invite with `id` came to the end of challengeInvites() or left it; no other changed.
    void challengeInviteChanged(const std::string& id);
    void liveAlertsChanged();
    void pendingLinkChanged();

private:
    // The alerts' end of lifetime also stops their expiries.
    void liveAlertsEnded();
    // The games' end of lifetime also stops their ends.
    void challengeGamesEnded();

    // Helpers of links and challenges.
    // "Couldn't open" an app, and why: the app's name an outside piece of its own.
    static Sentence cannotOpen(std::string_view app, const Sentence& why);
    void openWithTicket(const AppInfo& app, const std::string& target);
    void openRulesPage();
    // Takes the invite with this id out of challengeInvites(), announcing it when it was there.
    void dropChallengeInvite(std::string id);
    // Takes out every invite that has run out on this clock, answering none: the server decides what
    // became of them. `why` is for the log.
    void dropRunOutInvites(Date now, std::string_view why);
    // A system line about a challenge in the conversation (by its key) with the other player; no log, no
    // sound.
    void addChallengeLine(const std::string& conversation, const ChatLine& line);
    void challengeUpdated(const std::string& id, const ChallengeState& state,
                          const std::optional<std::string>& url, const std::optional<std::string>& app,
                          const std::optional<std::string>& message);
    // Every challenge in progress has an end: the server's `expiresAt` (a little after it, so that the
    // server's own word comes first) when that lies ahead within reason, else the client's own. What is
    // still in progress then ran out, and its conversation says so as the server's "expired" would.
    void endChallengeAt(const std::string& id, int64_t expiresAt);
    // A challenge in progress from now on, the oldest past the bound let go with its end.
    void keepChallengeGame(const std::string& id, ChallengeGame game);
    // Opens a ready game table with the member's ticket, and only at an https address that the app
    // offering the game owns: the ticket identifies the member to whatever page receives it.
    void openGameTable(const std::string& app, const std::string& url);

    struct AlertIDHash {
        std::size_t operator()(const QUuid& id) const { return qHash(id); }
    };

    ChatClient& session_;
    UserDefaults& defaults_;
    Timers& timers_;
    std::shared_ptr<SoundPlayer> sounds_;
    // The fifteen-minute expiry of each live alert shown, by the alert's id.
    Keeping::KeptMap<QUuid, std::unique_ptr<Timer>, AlertIDHash> liveAlertExpiries_;
    // The end of each challenge in progress, by the challenge's id: as many as `challengeGames` keeps.
    Keeping::KeptMap<std::string, std::unique_ptr<Timer>> challengeEnds_;
};

} // namespace velmorin
