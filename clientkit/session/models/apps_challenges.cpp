// Game challenges: an incoming challenge, each step of one in progress noted in the conversation with
// the other player, and the game table opened when it is ready.
#include "clientkit/session/models/apps.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/records/challenge_queue.hpp"
#include "clientkit/session/records/challenge_step.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QUrl>

#include <algorithm>

namespace velmorin {

void Apps::apply(const server::Challenged& message) {
    // A blocked member's challenge would raise a sheet that only an answer closes, and buzz: it is
    // dropped whole, unanswered.
    const BuddyList& buddies = session_.buddyList();
    if (buddies.isBlockedNumber(message.fromNumber) || buddies.isBlocked(utf8Of(message.from))) {
        Log::session().info("challenge " + message.id + " from a blocked member dropped");
        return;
    }
    // A live challenge takes the sheet from any that ran out, and those never come back after it; nor do
    // they take room a live one needs.
    const Date now = std::chrono::system_clock::now();
    const Date expiresAt = dateFromMilliseconds(message.expiresAt);
    if (!ChallengeQueue::runOut(expiresAt, now)) {
        dropRunOutInvites(now, "gave way to a live one");
    }
    // The challenger's number is who they are, as an IM's is: a challenge under a buddy's name from
    // another account joins that account's conversation (the identity check turns the name's to it and
    // says so), never the buddy's.
    // Asked before the identity check, which may take the number as the name's from now on.
    const std::string key = unicode::lowercased(utf8Of(message.from));
    const std::optional<int64_t> known = buddies.accountOf(key);
    const bool another = known && *known != message.fromNumber;
    const std::string conversation =
        session_.conversationFrom({.name = utf8Of(message.from), .number = message.fromNumber});
    const Sentence label = ChallengeGame::labelOf(utf8Of(message.gameName), message.rated.value_or(false));
    // The same id again takes the earlier one's place at the end.
    state_.challengeInvites.eraseIf([&](const ChallengeInvite& invite) { return invite.id == message.id; });
    // The sheet shows one challenge at a time and each runs out within minutes: more than a few waiting
    // is a server piling them up, and past the bound the oldest goes, never the one on the sheet.
    const ChallengeInvite* onSheet = ChallengeQueue::toAnswer(state_.challengeInvites, now);
    const std::string answering = onSheet != nullptr ? onSheet->id : std::string();
    std::optional<std::string> letGo;
    const bool kept = state_.challengeInvites.offer(
        ChallengeInvite{.id = message.id,
                        .from = message.from,
                        .app = message.app,
                        .game = message.game,
                        .gameName = label.text,
                        .expiresAt = expiresAt,
                        .gameNameOutside = label.spans,
                        .otherAccount = another ? std::optional(message.fromNumber) : std::nullopt,
                        .knownAs = another ? std::optional<OutsideWords>(
                                                 buddies.shownName(key).value_or(utf8Of(message.from)))
                                           : std::nullopt},
        [&](const ChallengeInvite& invite) { return onSheet != nullptr && invite.id == answering; },
        [&](const ChallengeInvite& oldest) {
            Log::session().info("challenge " + oldest.id + " let go: " +
                                std::to_string(maxWaitingChallenges) + " newer wait for an answer");
            letGo = oldest.id;
        });
    if (letGo && *letGo != message.id) {
        emit challengeInviteChanged(*letGo);
    }
    if (!kept) {
        return;
    }
    keepChallengeGame(message.id, ChallengeGame{.with = utf8Of(message.from),
                                                .conversation = conversation,
                                                .gameLabel = label,
                                                .sent = false});
    emit challengeGameChanged(message.id);
    endChallengeAt(message.id, message.expiresAt);
    emit challengeInviteChanged(message.id);
    addChallengeLine(conversation,
                     ChatLine::system(Sentence::outside(message.from) + " challenged you to " + label + "."));
    sounds_->play(SoundEvent::buzz);
}

void Apps::apply(const server::ChallengeUpdate& message) {
    challengeUpdated(message.id, message.state, message.url, message.app, utf8Of(message.message));
}

void Apps::dropRunOutChallenges() {
    dropRunOutInvites(std::chrono::system_clock::now(), "ran out while signed off");
}

void Apps::dropRunOutInvites(Date now, std::string_view why) {
    std::vector<std::string> gone;
    state_.challengeInvites.eraseIf([&](const ChallengeInvite& invite) {
        const bool runOut = ChallengeQueue::runOut(invite.expiresAt, now);
        if (runOut) {
            gone.push_back(invite.id);
        }
        return runOut;
    });
    for (const std::string& id : gone) {
        Log::session().info("challenge " + id + " " + std::string(why));
        emit challengeInviteChanged(id);
    }
}

void Apps::dropChallengeInvite(std::string id) {
    if (state_.challengeInvites.eraseIf([&](const ChallengeInvite& invite) { return invite.id == id; }) > 0) {
        emit challengeInviteChanged(id);
    }
}

void Apps::addChallengeLine(const std::string& conversation, const ChatLine& line) {
    session_.conversations().appendLine(conversation, line);
}

void Apps::challengeUpdated(const std::string& id, const ChallengeState& state,
                            const std::optional<std::string>& url, const std::optional<std::string>& app,
                            const std::optional<std::string>& message) {
    // Once the one on the sheet is over, those that ran out behind it are over on screen too.
    const Date now = std::chrono::system_clock::now();
    const ChallengeInvite* answering = ChallengeQueue::toAnswer(state_.challengeInvites, now);
    const bool wasAnswering = answering != nullptr && answering->id == id;
    dropChallengeInvite(id);
    if (wasAnswering) {
        dropRunOutInvites(now, "passed with the one on the sheet");
    }

    const ChallengeGame* found = state_.challengeGames.find(id);
    if (found == nullptr) {
        return;
    }
    const ChallengeGame game = *found;
    const ChallengeStep step = ChallengeStep::of(state, game, url, app, message);
    if (!step.keepsChallenge) {
        state_.challengeGames.erase(id);
        challengeEnds_.erase(id);
        emit challengeGameChanged(id);
    } else {
        // Accepted: the table has an end of its own to come by.
        endChallengeAt(id, 0);
    }
    if (step.line) {
        ChatLine line = ChatLine::system(*step.line, step.table);
        line.actionOutside = step.tableLabelOutside;
        addChallengeLine(game.conversation, line);
    }
    if (step.table) {
        openGameTable(step.table->app, step.table->url);
    }
}

void Apps::keepChallengeGame(const std::string& id, ChallengeGame game) {
    // One let go by the bound ends here, unheard: its end goes with it.
    state_.challengeGames.put(id, std::move(game), [this](const std::string& gone, const ChallengeGame&) {
        challengeEnds_.erase(gone);
    });
}

void Apps::endChallengeAt(const std::string& id, int64_t expiresAt) {
    using std::chrono::milliseconds;
    const auto ahead = std::chrono::duration_cast<milliseconds>(dateFromMilliseconds(expiresAt) -
                                                                std::chrono::system_clock::now());
    const milliseconds wait = ahead > milliseconds::zero() && ahead <= longestChallengeEnd
                                  ? ahead + challengeEndGrace
                                  : milliseconds(ownChallengeEnd);
    std::unique_ptr<Timer>& end = challengeEnds_.at(id);
    if (!end) {
        end = timers_.make();
    }
    end->start(wait, [this, id] {
        if (state_.challengeGames.contains(id)) {
            Log::session().info("challenge " + id + " ended with no word from the server");
            challengeUpdated(id, ChallengeState::expired, std::nullopt, std::nullopt, std::nullopt);
        }
    });
}

void Apps::openGameTable(const std::string& app, const std::string& url) {
    const AppInfo* offered = this->app(app);
    // Checked before the ticket is asked for: a table elsewhere is not opened at all. The button on
    // the line stays for the member to follow knowingly.
    if (offered == nullptr || !offered->link(url, "")) {
        Log::session().info("game table of " + app + " not opened: not an address of that app");
        return;
    }
    const AppInfo info = *offered;
    session_.request(
        client::GetTicket{.app = app},
        [this, info, url](const ServerMessage& reply) {
            if (const auto* ticket = std::get_if<server::Ticket>(&reply)) {
                if (const std::optional<std::string> link = info.link(url, ticket->token)) {
                    const QUrl address(QString::fromStdString(*link), QUrl::StrictMode);
                    if (ClientPlatform* platform = Platform::current(); platform && address.isValid()) {
                        platform->open(address);
                    }
                }
                return Reply::taken;
            }
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                session_.setLastError(cannotOpen(utf8Of(info.name), refusalNamed(*error)));
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [this, name = info.name] {
            session_.setLastError(
                cannotOpen(utf8Of(name), Sentence::words(std::string(ChatClient::lostConnectionReason))));
        });
}

} // namespace velmorin
