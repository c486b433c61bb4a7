// Opening apps and links, and game challenges, against the loopback server with a recording platform.
#include "clientkit/tests/request_fixture.hpp"

#include "clientkit/session/models/link_rules.hpp"
#include "protocol/records/gallery/gallery.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin {
namespace {

using testing::LoopbackServer;
using testing::RequestTest;

// The "#lobby" fragment is there to be replaced by a ticket, and "go" has no emoji, for the lookup
// that must then find none.
const AppInfo chess{.id = "chess",
                    .name = "Chess Club",
                    .url = "https://chess.example/play#lobby",
                    .emoji = "\u265F",
                    .games = std::vector<AppGame>{AppGame{.id = "blitz", .name = "Blitz", .emoji = "\u26A1"},
                                                  AppGame{.id = "go", .name = "Go"}}};
// Has a list of games, but an empty one, so it can be opened yet offers nothing to challenge to.
const AppInfo tv{.id = "tv", .name = "TV", .url = "https://tv.example/", .games = std::vector<AppGame>{}};

// Offers two apps and records each window the client asks for, so a test can check what would
// open, for whom, and at whose wish.
class AppRequestTest : public RequestTest {
protected:
    // Passes the server's options through, so a fixture built on this one can announce other
    // capabilities.
    explicit AppRequestTest(LoopbackServer::Options options = {}) : RequestTest(std::move(options)) {}

    void SetUp() override {
        RequestTest::SetUp();
        client->apps().setApps({chess, tv});
        // The prefix tells which of the three handlers was called: a conversation with Moss is
        // recorded as "im:Moss", or as "im:Moss (unasked)" if the session opened it by itself.
        // Tests compare the whole string, so a wrong WindowOpening fails them too.
        client->setOpenIMWindow([this](const std::string& name, WindowOpening how) {
            windows.push_back("im:" + name + asked(how));
        });
        client->setOpenNamedWindow([this](const std::string& name, WindowOpening how) {
            windows.push_back("named:" + name + asked(how));
        });
        client->setOpenRoomWindow([this](const std::string& name, WindowOpening how) {
            windows.push_back("room:" + name + asked(how));
        });
    }

    // Links and challenges are the member's doing; a window opened as the session's own would say so.
    static std::string asked(WindowOpening how) { return how == WindowOpening::byMember ? "" : " (unasked)"; }

    // Filled in the order the handlers are called. Tests that go through several cases clear it
    // between them.
    std::vector<std::string> windows;
};

TEST_F(AppRequestTest, AnOfferedAppOpensItsOwnPageWithTheMembersTicket) {
    // The link lies on the app's own host, so it is opened in place of the app's address. Its
    // "#seat=2" gives way to the ticket.
    client->apps().openApp("chess", "https://chess.example/table/9#seat=2");
    EXPECT_EQ(sent<client::GetTicket>().first.app, "chess");
    answer(server::Ticket{.app = "chess", .token = "T0K", .expiresAt = 1}, tagOf<client::GetTicket>());
    // Without a link the app's own address is opened, its fragment replaced by the ticket.
    client->apps().openApp("chess", std::nullopt);
    // The number picks which request of that kind is meant, counted from one. Each opening asks
    // for a fresh ticket, so this second one needs its own tag.
    answer(server::Ticket{.app = "chess", .token = "T1"}, tagOf<client::GetTicket>(2));
    EXPECT_EQ(platform->opened, (std::vector<std::string>{"https://chess.example/table/9#ticket=T0K",
                                                          "https://chess.example/play#ticket=T1"}));

    client->apps().openApp("chess", std::nullopt);
    answer(server::Error{.message = "The app is asleep."}, tagOf<client::GetTicket>(3));
    EXPECT_EQ(client->lastError(), "Couldn't open Chess Club: The app is asleep.");
    // The refused third opening adds no page: without a ticket nothing opens, not even the bare
    // address.
    EXPECT_EQ(platform->opened.size(), 2U);
}

TEST_F(AppRequestTest, AnAppWithNothingToOpenSaysSo) {
    // An app may be offered with an empty address; it is then known by name but has nothing to
    // open.
    client->apps().setApps({chess, AppInfo{.id = "club", .name = "Book Club", .url = ""}});
    struct Case {
        std::optional<std::string> app;
        std::optional<std::string> link;
        std::string said;
    };
    // Known apps are named by their display name. "gone" is not offered, so its id is all there is
    // to show.
    const Case cases[] = {
        {"club", std::nullopt, "Couldn't open Book Club: it has no web page to open."},
        {"chess", "javascript:alert(1)", "Couldn't open Chess Club: it has no web page to open."},
        {"gone", std::nullopt, "Couldn't open gone: this server doesn't offer it."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.said);
        // Cleared for each case; otherwise the message from the case before could hide that this
        // one said nothing.
        client->setLastError(std::nullopt);
        client->apps().openApp(test.app, test.link);
        EXPECT_EQ(client->lastError(), test.said);
    }
    // Each of these fails before a ticket is asked for.
    EXPECT_EQ(count<client::GetTicket>(), 0U);
    EXPECT_TRUE(platform->opened.empty());
}

TEST_F(AppRequestTest, AnAddressTheAppDoesNotOwnGetsNoTicketAndWaitsForTheMember) {
    struct Case {
        const char* link;
        // The address left waiting for the member to decide on, or none when it is not one to
        // offer at all.
        std::optional<std::string> pending;
    };
    // The first four look close to the app's address but are not its own: its host only in the
    // path, http for https, another port, a user name before the host. They wait. The javascript:
    // address and the client's own scheme don't even wait.
    const Case cases[] = {
        {"https://elsewhere.example/chess.example", "https://elsewhere.example/chess.example"},
        {"http://chess.example/table", "http://chess.example/table"},
        {"https://chess.example:8443/table", "https://chess.example:8443/table"},
        {"https://someone@chess.example/table", "https://someone@chess.example/table"},
        {"javascript:alert(1)", std::nullopt},
        {"velmorin://room/Lobby", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.link);
        // A pending link stays until it is replaced or taken, so the last two cases would
        // otherwise find the fourth one's.
        client->apps().setPendingLink(std::nullopt);
        client->apps().openApp("chess", std::string(test.link));
        EXPECT_EQ(client->apps().pendingLink(), test.pending);
    }
    EXPECT_EQ(count<client::GetTicket>(), 0U);
    // The room link came as the address of the app "chess", and so it must not be followed: no
    // room is joined and no window opens.
    EXPECT_EQ(count<client::Join>(), 0U);
    EXPECT_TRUE(platform->opened.empty());
    EXPECT_TRUE(windows.empty());
}

TEST_F(AppRequestTest, WithoutAnOfferedAppOnlyHttpsOpensAndOwnLinksAreFollowed) {
    struct Case {
        std::optional<std::string> app;
        std::optional<std::string> link;
        bool opens;
    };
    const Case cases[] = {
        {std::nullopt, "https://news.example/", true},
        {"unknown", "https://news.example/", true},
        {"unknown", "http://news.example/", false},
        {std::nullopt, "HTTPS://news.example/", false},
        {std::nullopt, "ftp://news.example/", false},
        {std::nullopt, "https://bad host/", false},
        {"unknown", std::nullopt, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.link.value_or("no link"));
        platform->opened.clear();
        client->setLastError(std::nullopt);
        client->apps().openApp(test.app, test.link);
        // What opens here opens without a ticket; the count after the loop confirms that none was
        // asked for.
        EXPECT_EQ(platform->opened.size(), test.opens ? 1U : 0U);
        // What isn't opened is said, the address kept apart as outside text.
        if (test.opens) {
            EXPECT_FALSE(client->lastError());
        } else if (test.link) {
            // Compares the pieces as well as the text, so the address must be marked as outside
            // text and not merely appear in the sentence.
            EXPECT_EQ(client->lastErrorPieces(), LinkRules::notSecure(*test.link));
            EXPECT_EQ(client->lastError(),
                      "Velmorin can't open this link: " + *test.link + " isn't a secure (https) web page.");
        } else {
            // Only the last case gets here: an app that isn't offered and no link to fall back on,
            // so the app is what the message names.
            EXPECT_EQ(client->lastError(), "Couldn't open unknown: this server doesn't offer it.");
        }
    }
    EXPECT_EQ(count<client::GetTicket>(), 0U);
    EXPECT_FALSE(client->apps().pendingLink());

    // No app called "velmorin" is offered, so the link is taken as the client's own and opens the
    // named window.
    client->apps().openApp("velmorin", "velmorin://find");
    EXPECT_EQ(windows, std::vector<std::string>{"named:find"});
}

TEST_F(AppRequestTest, OwnSchemeLinksOpenRoomsWindowsAndTheRules) {
    struct Case {
        const char* link;
        std::vector<std::string> windows;
        std::vector<std::string> opened;
        // The name expected to wait as an add link, empty when nothing should wait.
        std::optional<std::string> pendingAdd;
    };
    // Names are percent-decoded, so "Study%20Hall" gives "Study Hall", and what follows a room's
    // name is ignored. Scheme and place match in any case. A room without a name, a single slash
    // after the scheme, an unknown place or another scheme does nothing, and the gallery link
    // isn't taken on this path.
    const Case cases[] = {
        {"velmorin://room/Study%20Hall", {"room:Study Hall"}, {}, {}},
        {"velmorin://room/Den/extra", {"room:Den"}, {}, {}},
        {"velmorin://room/", {}, {}, {}},
        {"velmorin://room", {}, {}, {}},
        {"VELMORIN://FIND", {"named:find"}, {}, {}},
        {"velmorin://rules", {}, {"https://127.0.0.1/rules"}, {}},
        {"velmorin://add/Moss", {}, {}, "Moss"},
        {"velmorin://gallery/abcdefgh", {}, {}, {}},
        {"velmorin://elsewhere/x", {}, {}, {}},
        {"velmorin:/find", {}, {}, {}},
        {"https://room/Den", {}, {}, {}},
    };
    // Runs across the cases, because sent counts every Join since the test began: the first room
    // link is number 1, the second number 2.
    std::size_t joins = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.link);
        windows.clear();
        platform->opened.clear();
        client->setLastError(std::nullopt);
        client->apps().openVelmorinLink(test.link);
        EXPECT_EQ(windows, test.windows);
        EXPECT_EQ(platform->opened, test.opened);
        // Taking the link also removes it, so the next case starts with none waiting.
        EXPECT_EQ(client->takePendingLink(),
                  test.pendingAdd ? std::optional(PendingLink::add(*test.pendingAdd)) : std::nullopt);
        // A link that does nothing says so.
        const bool acted = !test.windows.empty() || !test.opened.empty() || test.pendingAdd;
        EXPECT_EQ(client->lastErrorPieces(),
                  acted ? std::nullopt : std::optional(LinkRules::notTaken(test.link)));
        // A room link has two effects that must agree: the window opens and a Join goes out for
        // the same decoded name.
        if (!test.windows.empty() && test.windows[0].starts_with("room:")) {
            const auto [join, tag] = sent<client::Join>(++joins);
            EXPECT_EQ("room:" + join.room, test.windows[0]);
            // The Join carries no tag, so no reply is tied to it.
            EXPECT_FALSE(tag);
        }
    }
    // The total matches those counted above, so no other link joined a room.
    EXPECT_EQ(count<client::Join>(), joins);

    // The rules live on the server signed on to; without one there is nothing to open.
    client->signOff();
    platform->opened.clear();
    client->apps().openVelmorinLink("velmorin://rules");
    EXPECT_TRUE(platform->opened.empty());
    EXPECT_EQ(client->lastError(), "Velmorin can't open this link: you aren't signed on to a server.");
}

// A link from another program adds a plain screen name or opens a gallery share; any other is refused
// in words, once, with what it carried shown as outside text however hostile or long.
TEST_F(AppRequestTest, AddLinksTakeOnlyPlainScreenNamesAndGalleryLinksTheirShareAndSayWhyNot) {
    struct Case {
        std::string link;
        std::optional<std::string> pendingAdd;
        // The refusal's words, and the outside piece in them.
        std::string said;
        // Expected as one span covering exactly this text; empty when the refusal is wholly in the
        // client's words.
        std::string outside;
    };
    // A screen name may have up to 32 characters: this one is taken, and the next, one longer, is
    // refused.
    const std::string longest(32, 'a');
    const std::string tooLong(33, 'a');
    // Shows that length alone causes no cut: all 100,000 characters must come back in the refusal.
    const std::string huge(100'000, 'g');
    const std::string notAName = " isn't a screen name.";
    const std::string notTaken = " isn't a link Velmorin takes.";
    const std::string refused = "Velmorin can't open this link: ";
    // Names are decoded and trimmed before they are judged, so "%20Moss%09" is "Moss" and "%20" is
    // nobody. Control characters and the right-to-left override U+202E are kept as they came,
    // inside the outside piece. A room link, which openVelmorinLink follows, is refused here, and
    // a file is named by its last part only.
    const Case cases[] = {
        {"velmorin://add/Moss_2", "Moss_2", "", ""},
        {"Velmorin://ADD/%20Moss%09", "Moss", "", ""},
        {"velmorin://add/" + longest, longest, "", ""},
        {"velmorin://add/moss-1", {}, refused + "moss-1" + notAName, "moss-1"},
        {"velmorin://add/M%C3%B6ss", {}, refused + "M\u00F6ss" + notAName, "M\u00F6ss"},
        {"velmorin://add/" + tooLong, {}, refused + tooLong + notAName, tooLong},
        {"velmorin://add/" + huge, {}, refused + huge + notAName, huge},
        {"velmorin://add/Ev%E2%80%AEil", {}, refused + "Ev\u202Eil" + notAName, "Ev\u202Eil"},
        {"velmorin://add/a%07b%0Dc", {}, refused + "a\ab\rc" + notAName, "a\ab\rc"},
        {"velmorin://add/%20", {}, refused + "it names nobody to add.", ""},
        {"velmorin://add", {}, refused + "it names nobody to add.", ""},
        {"velmorin://find/Moss", {}, refused + "velmorin://find/Moss" + notTaken, "velmorin://find/Moss"},
        {"velmorin://room/Den", {}, refused + "velmorin://room/Den" + notTaken, "velmorin://room/Den"},
        {"javascript:alert(1)", {}, refused + "javascript:alert(1)" + notTaken, "javascript:alert(1)"},
        {"https://example.com/", {}, refused + "https://example.com/" + notTaken, "https://example.com/"},
        {"file:///tmp/notes.txt",
         {},
         "Velmorin can't open notes.txt: it isn't a sound pack or a skin.",
         "notes.txt"},
    };
    for (const Case& test : cases) {
        // Cut to 40 characters so that a failure with the huge name doesn't flood the report.
        SCOPED_TRACE(test.link.substr(0, 40));
        client->setLastError(std::nullopt);
        // The platform counts activations over the whole test, so each case compares with the
        // count just before it.
        const int before = platform->activations;
        client->apps().openAddLink(test.link);
        EXPECT_EQ(client->takePendingLink(),
                  test.pendingAdd ? std::optional(PendingLink::add(*test.pendingAdd)) : std::nullopt);
        // Only a link that is taken brings the application forward; a refusal leaves it where it
        // is.
        EXPECT_EQ(platform->activations - before, test.pendingAdd ? 1 : 0);
        if (test.pendingAdd) {
            EXPECT_FALSE(client->lastError());
            continue;
        }
        const auto said = client->lastErrorPieces();
        ASSERT_TRUE(said);
        EXPECT_EQ(said->text, test.said);
        // A span of no length would still be a span, so an empty piece has to mean none at all.
        if (test.outside.empty()) {
            EXPECT_TRUE(said->spans.empty());
        } else {
            ASSERT_EQ(said->spans.size(), 1U);
            const TextSpan& span = said->spans[0];
            EXPECT_EQ(said->text.substr(span.from, span.to - span.from), test.outside);
        }
    }

    const int before = platform->activations;
    client->apps().openAddLink("velmorin://gallery/abcdefgh");
    // A gallery link takes the same way as an add link but waits as a share, with its id as the
    // subject.
    EXPECT_EQ(client->takePendingLink(), PendingLink::galleryShare("abcdefgh"));
    EXPECT_EQ(platform->activations, before + 1);

    // Handed over by another program, where the member may be typing: they wait for them, in the order
    // handed whatever their kind, and the application stays where it is.
    for (const char* link :
         {"velmorin://gallery/firstxyz", "velmorin://add/Moss", "velmorin://gallery/abcdefgh"}) {
        client->apps().openAddLink(link, WindowOpening::bySession);
    }
    // First in, first out over both kinds: if shares and names had separate queues, the name
    // between the two shares would come out of turn.
    EXPECT_EQ(client->takePendingLink(), PendingLink::galleryShare("firstxyz", WindowOpening::bySession));
    EXPECT_EQ(client->takePendingLink(), PendingLink::add("Moss", WindowOpening::bySession));
    EXPECT_EQ(client->takePendingLink(), PendingLink::galleryShare("abcdefgh", WindowOpening::bySession));
    EXPECT_FALSE(client->takePendingLink());
    // Still the one activation from the share above: three links handed over as the session's own
    // added none.
    EXPECT_EQ(platform->activations, before + 1);
}

// Links handed while others wait queue behind them, in the order handed, whatever their kind; past the
// bound the oldest waiting is let go, each one said by whose it was with the count so far, and the
// newest are kept.
TEST_F(AppRequestTest, LinksWaitInTheOrderHandedAndAFloodIsLetGoAndSaid) {
    std::vector<PendingLink> handed;
    // Two more than the bound, so exactly two are let go: at 20 the first handed, at 21 the
    // second. Even places are shares and odd ones names, so each kind is let go once.
    for (std::size_t at = 0; at < mostPendingLinks + 2; ++at) {
        // Share ids are eight letters of their own alphabet.
        handed.push_back(at % 2 == 0
                             ? PendingLink::galleryShare("sharexy" + std::string(1, Gallery::alphabet[at]),
                                                         WindowOpening::bySession)
                             : PendingLink::add("Name" + std::to_string(at), WindowOpening::bySession));
        client->apps().openAddLink(handed.back().kind == PendingLink::Kind::add
                                       ? "velmorin://add/" + handed.back().subject
                                       : "velmorin://gallery/" + handed.back().subject,
                                   WindowOpening::bySession);
        // The bound is reached with the link at 19, so this one, the 21st, is the first to push
        // another out.
        if (at == mostPendingLinks) {
            EXPECT_EQ(client->lastError(),
                      "Velmorin can't open this link: 20 links already wait, so the "
                      "oldest, the gallery share sharexya, was let go (1 link let go so far).");
        }
    }
    // The count goes on from the one before, and the wording changes from "1 link" to "2 links".
    EXPECT_EQ(client->lastError(), "Velmorin can't open this link: 20 links already wait, so the oldest, "
                                   "to add Name1, was let go (2 links let go so far).");
    const auto said = client->lastErrorPieces();
    ASSERT_TRUE(said);
    ASSERT_EQ(said->spans.size(), 1U);
    // Only the name of the link let go is outside text; the number waiting and the count are the
    // client's.
    EXPECT_EQ(said->text.substr(said->spans[0].from, said->spans[0].to - said->spans[0].from), "Name1");
    // Places 2 to 21 are left, twenty links, and they come out in the order handed, so letting go
    // of the oldest moved nothing else.
    for (std::size_t at = 2; at < mostPendingLinks + 2; ++at) {
        EXPECT_EQ(client->takePendingLink(), handed[at]);
    }
    EXPECT_FALSE(client->takePendingLink());
    // Room again once they were taken.
    client->apps().openAddLink("velmorin://add/Late", WindowOpening::bySession);
    // The bound is on links waiting, not on links ever handed: with the queue empty a new one
    // waits as usual and pushes none out.
    EXPECT_EQ(client->takePendingLink(), (PendingLink::add("Late", WindowOpening::bySession)));
}

TEST_F(AppRequestTest, AChallengeOpensTheConversationAndNotesHowItWent) {
    const AppGame& blitz = chess.games->at(0);
    // The window opens at once, before the server has answered.
    client->apps().challenge("Moss", chess, blitz, true);
    EXPECT_EQ(windows, std::vector<std::string>{"im:Moss"});
    const auto rated = sent<client::Challenge>().first;
    EXPECT_EQ(rated.to, "Moss");
    EXPECT_EQ(rated.app, "chess");
    EXPECT_EQ(rated.game, "blitz");
    EXPECT_EQ(rated.rated, std::optional<bool>(true));
    // The game in progress is filed under the id that this reply brings, so nothing can be kept
    // for it earlier.
    answer(server::ChallengeSent{.id = "c9", .expiresAt = 5}, tagOf<client::Challenge>());
    ASSERT_TRUE(client->apps().challengeGames().contains("c9"));
    const ChallengeGame& game = *client->apps().challengeGames().find("c9");
    EXPECT_EQ(game.with, "Moss");
    EXPECT_EQ(game.gameLabel, "rated " + Sentence::outside("Blitz"));
    EXPECT_TRUE(game.sent);

    client->apps().challenge("Moss", chess, blitz, false);
    // An unrated challenge leaves the field out; it does not send false.
    EXPECT_FALSE(sent<client::Challenge>(2).first.rated);
    // Without an id there is no game to file, so the refusal only leaves a line in the
    // conversation.
    answer(server::Error{.message = "Moss is busy."}, tagOf<client::Challenge>(2));

    std::vector<std::string> lines;
    for (const ChatLine& line : client->conversations().conversations().at("moss")) {
        EXPECT_EQ(line.kind, ChatLine::Kind::system);
        lines.push_back(utf8Of(line.text));
    }
    // "You challenged" is noted when the server confirms, not when the request goes out. That is
    // why the second, refused challenge has its refusal and no line before it.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"You challenged Moss to rated Blitz. Waiting for an answer\u2026",
                                        "Couldn't challenge Moss: Moss is busy."}));
    // The conversation already says why it failed, so the session's error stays empty.
    EXPECT_FALSE(client->lastError());
}

TEST_F(AppRequestTest, AChallengeInProgressRunsOutAtItsEndWhenTheServerNeverSays) {
    using std::chrono::seconds;
    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    struct Case {
        const char* name;
        // The server's end, from now; none: no end at all.
        std::optional<seconds> serverEnd;
        bool accepted;
        // When it is over, from now: a few seconds after the server's end, or the client's own.
        seconds over;
    };
    // The client's own limit, used where the server's end can't be relied on.
    const seconds own = Apps::ownChallengeEnd;
    // An end in the past, none, and one a day ahead all fall back to the client's own limit. So
    // does an accepted challenge: its 90 seconds were for the answer, not for the table. Only the
    // first row keeps the server's end, with the grace added.
    const Case cases[] = {
        {"the server's end", seconds(90), false, seconds(90) + Apps::challengeEndGrace},
        {"an end already past", seconds(-5), false, own},
        {"no end", std::nullopt, false, own},
        {"an end past all reason", seconds(86'400), false, own},
        {"an accepted challenge's table", seconds(90), true, own},
    };
    // All sent at once: the minutes passed below take the connection with them, not the challenges.
    for (std::size_t n = 1; n <= std::size(cases); ++n) {
        const Case& test = cases[n - 1];
        client->apps().challenge("Moss", chess, chess.games->at(0), true);
        // "No end" goes over the wire as 0, which the client must not read as an end already past.
        const int64_t expiresAt =
            test.serverEnd ? nowMs() + std::chrono::milliseconds(*test.serverEnd).count() : 0;
        answer(server::ChallengeSent{.id = test.name, .expiresAt = expiresAt}, tagOf<client::Challenge>(n));
        if (test.accepted) {
            server.send(member, server::ChallengeUpdate{.id = test.name, .state = ChallengeState::accepted});
        }
    }
    // Waits until the accepted update has been taken in, since time must not pass before that
    // challenge has changed to its own limit.
    roundTrip();
    const auto ranOut = [&] {
        const auto& lines = client->conversations().conversations().at("moss");
        // All of these challenges have the same words, so lines are counted, not matched one by
        // one.
        return std::count_if(lines.begin(), lines.end(), [](const ChatLine& line) {
            return line.text == "The rated Blitz challenge with Moss ran out of time.";
        });
    };
    seconds passed{0};
    // The times run upwards because advance gets the difference from the last one. They stand on
    // both sides of the client's limit, then before and after the server's end of 90 seconds.
    for (const seconds at : {own - seconds(1), own + seconds(1), seconds(89), seconds(94)}) {
        timers.advance(at - passed);
        passed = at;
        std::ptrdiff_t over = 0;
        for (const Case& test : cases) {
            // A challenge must still be there until its end and be gone once that is reached,
            // whichever rule set the end.
            EXPECT_EQ(client->apps().challengeGames().contains(test.name), test.over > at)
                << test.name << " at " << at.count();
            over += test.over <= at ? 1 : 0;
        }
        // One line for each challenge that is over. A second timer left behind would raise this
        // count even with the games correctly gone.
        EXPECT_EQ(ranOut(), over) << at.count();
    }
}

TEST_F(AppRequestTest, TheServersWordEndsAChallengeOnceAndItsOwnEndSaysNothingMore) {
    client->apps().challenge("Moss", chess, chess.games->at(0), false);
    // With an expiresAt of 0 the client sets its own end, and that timer is running when the
    // decline arrives.
    answer(server::ChallengeSent{.id = "c1", .expiresAt = 0}, tagOf<client::Challenge>());
    server.send(member, server::ChallengeUpdate{.id = "c1", .state = ChallengeState::declined});
    roundTrip();
    // Goes past the longest end the client would wait for, so a timer that outlived the decline
    // would have added a third line.
    timers.advance(Apps::longestChallengeEnd);
    std::vector<std::string> lines;
    for (const ChatLine& line : client->conversations().conversations().at("moss")) {
        lines.push_back(utf8Of(line.text));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"You challenged Moss to Blitz. Waiting for an answer\u2026",
                                               "Moss said no to Blitz this time."}));
}

TEST_F(AppRequestTest, AChallengeTurnedDownIsNotLaterSaidToHaveRunOut) {
    // A live end, so the invitation isn't among those that ran out when it is answered.
    const int64_t inAMinute =
        std::chrono::duration_cast<std::chrono::milliseconds>(
            (std::chrono::system_clock::now() + std::chrono::minutes(1)).time_since_epoch())
            .count();
    server.send(member, server::Challenged{.id = "c9",
                                           .from = "Moss",
                                           .fromNumber = 7,
                                           .app = "chess",
                                           .game = "blitz",
                                           .gameName = "Blitz",
                                           .expiresAt = inAMinute});
    roundTrip();
    ASSERT_EQ(client->apps().challengeInvites().size(), 1U);
    client->apps().answerChallenge(client->apps().challengeInvites().front(), false);
    // The server may still report the end of a challenge already turned down. The answer has to
    // have closed it here, or the conversation would say it ran out as well.
    server.send(member, server::ChallengeUpdate{.id = "c9", .state = ChallengeState::expired});
    roundTrip();
    // The longest end with its grace on top covers the timer started when the invitation arrived.
    timers.advance(Apps::longestChallengeEnd + Apps::challengeEndGrace);
    std::vector<std::string> lines;
    for (const ChatLine& line : client->conversations().conversations().at("moss")) {
        lines.push_back(utf8Of(line.text));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Moss challenged you to Blitz.",
                                               "You turned down Moss's Blitz challenge."}));
    // Turned down, it leaves no game in progress behind for a later update to find.
    EXPECT_FALSE(client->apps().challengeGames().contains("c9"));
}

TEST_F(AppRequestTest, AnsweringAChallengeDropsItADeclineIsNotedAndAnAcceptOpensTheConversation) {
    const Date later = std::chrono::system_clock::now() + std::chrono::minutes(10);
    const ChallengeInvite blitz{.id = "c1",
                                .from = "Moss",
                                .app = "chess",
                                .game = "blitz",
                                .gameName = "rated Blitz",
                                .expiresAt = later};
    const ChallengeInvite go{
        .id = "c2", .from = "Fern", .app = "chess", .game = "go", .gameName = "Go", .expiresAt = later};
    // The same invitation stands in the list twice, so answering it has to remove every copy and
    // not just the first; the other one stays.
    client->apps().setChallengeInvites({blitz, go, blitz});
    client->apps().answerChallenge(blitz, false);
    EXPECT_EQ(client->apps().challengeInvites(), std::vector<ChallengeInvite>{go});
    EXPECT_EQ(client->conversations().conversations().at("moss").back().text,
              "You turned down Moss's rated Blitz challenge.");
    // A decline writes its line but opens no window.
    EXPECT_TRUE(windows.empty());
    client->apps().answerChallenge(go, true);
    EXPECT_TRUE(client->apps().challengeInvites().empty());
    // Accepting notes nothing by itself: the window opens, but no line has been written, so there
    // is no conversation stored for Fern yet.
    EXPECT_FALSE(client->conversations().conversations().contains("fern"));
    // Accepted, the conversation where the challenge's outcome is told opens, at the member's word.
    EXPECT_EQ(windows, std::vector<std::string>{"im:Fern"});

    // Without a number the first request of its kind is returned, here the decline, though the
    // accept has been sent by now too.
    const auto [declined, tag] = sent<client::AnswerChallenge>();
    EXPECT_EQ(declined.id, "c1");
    EXPECT_FALSE(declined.accept);
    // Answers go out without a tag; how the challenge goes on comes as updates under its id.
    EXPECT_FALSE(tag);
    EXPECT_TRUE(sent<client::AnswerChallenge>(2).first.accept);
}

TEST_F(AppRequestTest, GamesOfferedAndTheirEmoji) {
    const auto offered = client->apps().challengeGamesOffered();
    // Only chess is listed, with both its games: an app whose list of games is empty has nothing
    // to offer.
    ASSERT_EQ(offered.size(), 1U);
    EXPECT_EQ(offered[0].first.id, "chess");
    EXPECT_EQ(offered[0].second.size(), 2U);

    struct Case {
        const char* app;
        const char* game;
        std::optional<std::string> emoji;
    };
    // Ids match exactly, so "CHESS" finds nothing. A game without an emoji, a game the app doesn't
    // have and an app without games all give the same empty result.
    const Case cases[] = {
        {"chess", "blitz", "\u26A1"},  {"chess", "go", std::nullopt},    {"chess", "none", std::nullopt},
        {"tv", "blitz", std::nullopt}, {"CHESS", "blitz", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(client->apps().gameEmoji(test.app, test.game), test.emoji) << test.app << "/" << test.game;
    }
}

TEST_F(AppRequestTest, RecordsNeedAServerWithChallenges) {
    std::vector<std::vector<AppRecords>> answers;
    client->apps().appRecords("Moss",
                              [&](const std::vector<AppRecords>& records) { answers.push_back(records); });
    // Checked right after the call, with no wait: when the server doesn't announce challenges, the
    // empty list is handed back at once and no request is sent.
    EXPECT_EQ(answers.size(), 1U);
    EXPECT_TRUE(answers[0].empty());
    EXPECT_EQ(count<client::GetAppRecords>(), 0U);
}

// The same fixture against a server that announces challenges, which lets requests for records go
// out.
class ChallengeServerTest : public AppRequestTest {
protected:
    ChallengeServerTest() : AppRequestTest(LoopbackServer::Options::withCapabilities({"challenges"})) {}
};

TEST_F(ChallengeServerTest, RecordsComeFromTheirAnswerAndAnythingElseIsAnEmptyList) {
    std::vector<std::vector<AppRecords>> answers;
    // Keeps every answer in the order received, so a callback called twice or not at all would
    // shift the list compared at the end.
    auto ask = [&] {
        client->apps().appRecords(
            "Moss", [&](const std::vector<AppRecords>& records) { answers.push_back(records); });
    };
    ask();
    EXPECT_EQ(sent<client::GetAppRecords>().first.name, "Moss");
    const std::vector<AppRecords> records{AppRecords{.app = "chess"}};
    // Only an answer of this type under the request's tag brings records.
    answer(server::AppRecordsMessage{.name = "Moss", .apps = records}, tagOf<client::GetAppRecords>());
    ask();
    answer(server::Error{.message = "No records."}, tagOf<client::GetAppRecords>(2));
    ask();
    // A reply that succeeds but is of another type must still end the wait; it counts as having no
    // records.
    answer(server::Ok{}, tagOf<client::GetAppRecords>(3));
    EXPECT_EQ(answers, (std::vector<std::vector<AppRecords>>{records, {}, {}}));
    // A refusal is not told to the member: the caller sees an empty list, the same as for somebody
    // without records.
    EXPECT_FALSE(client->lastError());
}

} // namespace
} // namespace velmorin
