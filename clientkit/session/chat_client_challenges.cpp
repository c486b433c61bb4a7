// Game challenges: an incoming challenge, each step of one in progress noted in the conversation with
// the other player, and the game table opened when it is ready.
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/records/challenge_step.hpp"

#include "protocol/unicode/unicode.hpp"

#include <QUrl>

#include <algorithm>

namespace velmorin {

// A challenge is recorded twice. The invite is the open question and goes with the first update;
// the game entry stays until a step ends the challenge, because later updates carry only the id
// and need it to find the other player.
template <>
void ChatClient::apply(const server::Challenged& message) {
    buddyList_->remember(message.from, message.fromNumber);
    // A missing rated flag counts as unrated. With gameName "Chess" the label is "rated Chess" or
    // plain "Chess", and it is used for the game, the invite and the line alike.
    const std::string label = message.rated.value_or(false) ? "rated " + message.gameName : message.gameName;
    ChallengeGames games = apps_->state().challengeGames;
    // An id that is already known has its entry replaced, not kept.
    games.insert_or_assign(message.id, ChallengeGame{.with = message.from, .game = label, .sent = false});
    apps_->setChallengeGames(std::move(games));
    std::vector<ChallengeInvite> invites = apps_->state().challengeInvites;
    invites.push_back(ChallengeInvite{.id = message.id,
                                      .from = message.from,
                                      .app = message.app,
                                      .game = message.game,
                                      .gameName = label,
                                      .expiresAt = dateFromMilliseconds(message.expiresAt)});
    apps_->setChallengeInvites(invites);
    addChallengeLine(message.from, message.from + " challenged you to " + label + ".", std::nullopt);
    environment_.services.sounds->play(SoundEvent::buzz);
}

template <>
void ChatClient::apply(const server::ChallengeUpdate& message) {
    challengeUpdated(message.id, message.state, message.url, message.app, message.message);
}

void ChatClient::addChallengeLine(const std::string& with, std::string text, std::optional<IMAction> action) {
    ChatLine line = ChatLine::make("", std::move(text), ChatLine::Kind::system, ChatLine::date(std::nullopt),
                                   std::nullopt, ChatLineDelivery::delivered(), false, std::nullopt, std::move(action));
    // Conversations are keyed by the lowercased name, so lines for "Mira" and "mira" land in one
    // list; the first line for a new name creates it.
    conversations_->changeConversations([&](LinesByKey& conversations) {
        conversations[unicode::lowercased(with)].push_back(std::move(line));
    });
}

void ChatClient::challengeUpdated(const std::string& id, const ChallengeState& state,
                                  const std::optional<std::string>& url, const std::optional<std::string>& app,
                                  const std::optional<std::string>& message) {
    // The invite is withdrawn on every update and before the game is looked up, so it disappears
    // even when no game is known under this id.
    std::vector<ChallengeInvite> invites = apps_->state().challengeInvites;
    std::erase_if(invites, [&](const ChallengeInvite& invite) { return invite.id == id; });
    apps_->setChallengeInvites(invites);

    const auto found = apps_->state().challengeGames.find(id);
    if (found == apps_->state().challengeGames.end()) {
        return;
    }
    // A copy, because the entry may be erased just below while the other player's name is still
    // needed for the line.
    const ChallengeGame game = found->second;
    const ChallengeStep step = ChallengeStep::of(state, game, url, app, message);
    if (!step.keepsChallenge) {
        ChallengeGames games = apps_->state().challengeGames;
        games.erase(id);
        apps_->setChallengeGames(std::move(games));
    }
    // The line is written before the table is opened, so its button is there even if opening fails
    // or is refused.
    if (step.line) {
        addChallengeLine(game.with, *step.line, step.table);
    }
    if (step.table) {
        openGameTable(step.table->app, step.table->url);
    }
}

void ChatClient::openGameTable(const std::string& app, const std::string& url) {
    const AppInfo* offered = apps_->app(app);
    // Checked before the ticket is asked for: a table elsewhere is not opened at all. The button on
    // the line stays for the member to follow knowingly.
    if (offered == nullptr || !offered->link(url, "")) {
        Log::session().info("game table of " + app + " not opened: not an address of that app");
        return;
    }
    // Copied because the ticket arrives later, when the app list that the pointer leads into may
    // have changed.
    const AppInfo info = *offered;
    request(client::GetTicket{.app = app}, [this, info, url](const ServerMessage& reply) {
        if (const auto* ticket = std::get_if<server::Ticket>(&reply)) {
            // The link is built again, this time with the token; if that gives no link, nothing is
            // opened.
            if (const std::optional<std::string> link = info.link(url, ticket->token)) {
                // Strict mode makes a malformed address invalid instead of letting Qt repair it,
                // and isValid then keeps it from being opened.
                const QUrl address(QString::fromStdString(*link), QUrl::StrictMode);
                if (ClientPlatform* platform = Platform::current(); platform && address.isValid()) {
                    platform->open(address);
                }
            }
            // The ticket is used up even when nothing could be opened, so it never reaches the
            // dispatcher.
            return true;
        }
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            setLastError("Couldn't open " + info.name + ": " + error->message);
            return true;
        }
        return false;
    });
}

} // namespace velmorin
