// Opening apps, links of the service's own scheme and add-buddy or gallery links, and game challenges.
#include "clientkit/session/models/apps.hpp"

#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/models/link_rules.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/server_pages.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/gallery/gallery.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QUrl>

#include <variant>

namespace velmorin {
namespace {

using LinkRules::firstPathItem;
using LinkRules::ownScheme;
using LinkRules::parsed;

// The scheme as written in the text, letter case kept.
std::string_view writtenScheme(std::string_view text) {
    const auto colon = text.find(':');
    return colon == std::string_view::npos ? std::string_view{} : text.substr(0, colon);
}

void openOnPlatform(const QUrl& url) {
    if (ClientPlatform* platform = Platform::current()) {
        platform->open(url);
    }
}

void activateApplication() {
    if (ClientPlatform* platform = Platform::current()) {
        platform->activate();
    }
}

// The guard that attaches a ticket: an https address the app owns. The ticket is a credential, so it
// is not even asked for when the address would not take it.
bool takesTicket(const AppInfo& app, std::string_view address) {
    return app.link(address, {}).has_value();
}

} // namespace

void Apps::openApp(const std::optional<std::string>& app, const std::optional<std::string>& link) {
    if (app && *app == ownScheme && link) {
        openVelmorinLink(*link);
        return;
    }
    if (app) {
        if (const AppInfo* offered = this->app(*app)) {
            openWithTicket(*offered, link.value_or(offered->url));
            return;
        }
    }
    if (!link) {
        // A button of an app this server no longer offers.
        if (app) {
            session_.setLastError(cannotOpen(*app, Sentence::words("this server doesn't offer it.")));
        }
        return;
    }
    const QUrl url = parsed(*link);
    if (url.isValid() && writtenScheme(*link) == "https") {
        openOnPlatform(url);
    } else {
        session_.setLastError(LinkRules::notSecure(*link));
    }
}

void Apps::openWithTicket(const AppInfo& app, const std::string& target) {
    if (!takesTicket(app, target)) {
        const QUrl url = parsed(target);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == u"https" || scheme == u"http")) {
            setPendingLink(target);
        } else {
            // An app with no address (or one that isn't a web page) has nothing to open: said, not dropped.
            session_.setLastError(
                cannotOpen(utf8Of(app.name), Sentence::words("it has no web page to open.")));
        }
        return;
    }
    session_.request(
        client::GetTicket{.app = app.id},
        [this, app, target](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                session_.setLastError(cannotOpen(utf8Of(app.name), refusalNamed(*error)));
                return Reply::taken;
            }
            if (const auto* ticket = std::get_if<server::Ticket>(&reply)) {
                if (const auto page = app.link(target, ticket->token)) {
                    if (const QUrl url = parsed(*page); url.isValid()) {
                        openOnPlatform(url);
                    }
                }
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [this, name = app.name] {
            session_.setLastError(
                cannotOpen(utf8Of(name), Sentence::words(std::string(ChatClient::lostConnectionReason))));
        });
}

Sentence Apps::cannotOpen(std::string_view app, const Sentence& why) {
    return "Couldn't open " + Sentence::outside(app) + ": " + why;
}

void Apps::openVelmorinLink(std::string_view link) {
    const QUrl url = parsed(link);
    const std::string host = url.host().toLower().toStdString();
    const std::string room = host == "room" ? firstPathItem(url) : std::string();
    const bool taken = url.isValid() &&
                       url.scheme().compare(QLatin1String(ownScheme), Qt::CaseInsensitive) == 0 &&
                       (!room.empty() || host == "find" || host == "rules" || host == "add");
    if (!taken) {
        session_.setLastError(LinkRules::notTaken(link));
        return;
    }
    if (host == "room") {
        session_.send(client::Join{.room = room});
        if (const auto& openRoomWindow = session_.openRoomWindow()) {
            openRoomWindow(room, WindowOpening::byMember);
        }
    } else if (host == "find") {
        if (const auto& openNamedWindow = session_.openNamedWindow()) {
            openNamedWindow("find", WindowOpening::byMember);
        }
    } else if (host == "rules") {
        openRulesPage();
    } else if (host == "add") {
        openAddLink(link);
    }
}

void Apps::openRulesPage() {
    // The host as the member gave it: splitting "host:port" would cut an IPv6 address apart.
    const auto host = session_.serverHost();
    if (!host) {
        session_.setLastError(LinkRules::refused("you aren't signed on to a server."));
        return;
    }
    if (const auto url = serverPage(*host, "/rules")) {
        openOnPlatform(*url);
    }
}

void Apps::openAddLink(std::string_view link, WindowOpening opening) {
    std::optional<PendingLink> pending;
    if (const auto share = Gallery::share(link)) {
        pending = PendingLink::galleryShare(*share, opening);
    } else {
        auto name = LinkRules::addName(link);
        if (const auto* refusal = std::get_if<Sentence>(&name)) {
            session_.setLastError(*refusal);
            return;
        }
        pending = PendingLink::add(std::get<std::string>(std::move(name)), opening);
    }
    // One list for every kind, so that each comes up in the order it was handed.
    if (const auto gone = session_.offerPendingLink(std::move(*pending))) {
        const uint64_t letGo = session_.pendingLinks().letGo();
        const Sentence whose = gone->kind == PendingLink::Kind::add
                                   ? "to add " + Sentence::outside(gone->subject)
                                   : "the gallery share " + Sentence::outside(gone->subject);
        session_.setLastError(LinkRules::refused(
            Sentence::words(std::to_string(mostPendingLinks) + " links already wait, so the oldest, ") +
            whose +
            Sentence::words(", was let go (" + std::to_string(letGo) + (letGo == 1 ? " link" : " links") +
                            " let go so far).")));
    }
    switch (opening) {
    case WindowOpening::byMember:
        activateApplication();
        return;
    case WindowOpening::bySession:
    case WindowOpening::byAnswer:
        return;
    }
}

void Apps::challenge(const std::string& name, const AppInfo& app, const AppGame& game, bool rated) {
    const Sentence label = ChallengeGame::labelOf(utf8Of(game.name), rated);
    session_.request(
        client::Challenge::make(name, app.id, game.id, rated),
        [this, name, label](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                session_.conversations().note(name, "Couldn't challenge " + Sentence::outside(name) + ": " +
                                                        refusalSaid(*error));
                return Reply::taken;
            }
            if (const auto* sent = std::get_if<server::ChallengeSent>(&reply)) {
                keepChallengeGame(sent->id, ChallengeGame{.with = name,
                                                          .conversation = unicode::lowercased(name),
                                                          .gameLabel = label,
                                                          .sent = true});
                emit challengeGameChanged(sent->id);
                endChallengeAt(sent->id, sent->expiresAt);
                session_.conversations().note(name, "You challenged " + Sentence::outside(name) + " to " +
                                                        label + ". Waiting for an answer\u2026");
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [this, name] {
            session_.conversations().note(name,
                                          "Couldn't challenge " + Sentence::outside(name) + ": " +
                                              Sentence::words(std::string(ChatClient::lostConnectionReason)));
        });
    if (const auto& openIMWindow = session_.openIMWindow()) {
        openIMWindow(name, WindowOpening::byMember);
    }
}

void Apps::answerChallenge(ChallengeInvite invite, bool accept) {
    dropChallengeInvite(invite.id);
    // What ran out behind the sheet answered doesn't come back after it; only this answer is sent, and
    // the server decides whether it still counts.
    dropRunOutInvites(std::chrono::system_clock::now(), "passed with an answer");
    session_.send(client::AnswerChallenge{.id = invite.id, .accept = accept});
    if (!accept) {
        // Turned down, it is over here: neither the server's word of it nor its end coming by is told
        // after the member's own line.
        challengeEnds_.erase(invite.id);
        if (state_.challengeGames.erase(invite.id)) {
            emit challengeGameChanged(invite.id);
        }
        session_.conversations().note(utf8Of(invite.from), "You turned down " +
                                                               Sentence::outside(invite.from) + "'s " +
                                                               invite.gameLabel() + " challenge.");
        return;
    }
    // What becomes of an accepted challenge (the table ready, or why it can't be set up) is told in
    // the conversation with the challenger, so it opens, as it does for the one who challenged.
    if (const auto& openIMWindow = session_.openIMWindow()) {
        openIMWindow(utf8Of(invite.from), WindowOpening::byMember);
    }
}

} // namespace velmorin
