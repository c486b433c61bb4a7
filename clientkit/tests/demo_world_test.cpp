// The demo server program, started as tools/run --local starts it, with real sessions signed on to it:
// the certificate it prints is the one the trust question shows; the newcomer's first sign-on offers
// interests; every resident has a profile with the join date the demo gives it, and a search finds them;
// the statistics count the demo's own members; a room's residents speak to a member who steps in, and one
// offers a prop; the app the tour points at has a page the world serves, and a ticket for it; a resident
// invites the member into a group chat and answers there; a challenge arrives
// and, accepted, says the demo has no tables; the operator, with the password the program printed, is an
// operator with something in every pane; the encrypted resident, a session of its own inside the
// program, answers an IM end to end; and the outside account signs on to both outside servers, where its
// buddies answer. In the world itself, the residents keep clear of the spot where a member steps in.
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/server_message.hpp"
#include "testing/demo/demo_world.hpp"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmorin {
namespace {

using testing::eventually;

class DemoWorldProgram : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        program.start(QStringLiteral(VELMORIN_DEMO_SERVER), {});
        ASSERT_TRUE(program.waitForStarted(10'000));
        while (said.size() < 4 && program.waitForReadyRead(20'000)) {
            while (program.canReadLine() && said.size() < 4) {
                said.push_back(QString::fromUtf8(program.readLine()).trimmed());
            }
        }
        ASSERT_EQ(said.size(), 4) << program.readAllStandardError().toStdString();
        port = static_cast<uint16_t>(said[0].section(u':', 1).toUInt());
    }
    void TearDown() override {
        // Stopped as Ctrl+C stops it, so that it removes its folders; killed only if it hangs.
        program.terminate();
        if (!program.waitForFinished(10'000)) {
            program.kill();
            program.waitForFinished(10'000);
        }
    }

    std::unique_ptr<ChatClient> signedOn(const std::string& name, const std::string& password,
                                         std::shared_ptr<EncryptionFactory> encryption = {}) {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.encryptionFactory = std::move(encryption);
        auto client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn(
            {.host = "127.0.0.1", .port = port, .name = name, .password = password, .encrypted = true});
        const bool asked = eventually([&] {
            return client->trustPrompt().has_value() || client->state() == ChatClient::State::signedOn;
        });
        EXPECT_TRUE(asked);
        if (client->trustPrompt()) {
            // The fingerprint the program printed is the one the member is asked to trust.
            EXPECT_TRUE(said[1].endsWith(QString::fromStdString(client->trustPrompt()->fingerprint)));
            client->trustPrompt()->answer(true);
        }
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        return client;
    }

    QProcess program;
    std::vector<QString> said;
    uint16_t port = 0;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
};

TEST_F(DemoWorldProgram, AMemberMeetsResidentsRoomsAGroupChatAndAChallenge) {
    auto demo = signedOn("demo", "demo");
    // A newcomer's first sign-on offers interests to choose from.
    ASSERT_TRUE(eventually([&] { return demo->account().firstSignOnInterests().has_value(); }));
    EXPECT_FALSE(demo->account().firstSignOnInterests()->empty());
    // The demo member, five residents and Joan (once her own session is on) are online, of eight
    // accounts with the operator.
    const auto joanOnline = [&] {
        const auto joan = demo->buddyList().buddies().find("joan");
        return joan != demo->buddyList().buddies().end() && joan->second.status != Status::offline;
    };
    ASSERT_TRUE(eventually(joanOnline, 10'000));
    demo->rooms().getStats();
    ASSERT_TRUE(eventually([&] { return demo->stats().has_value() && demo->stats()->online == 7; }))
        << (demo->stats() ? demo->stats()->online : -1);
    EXPECT_EQ(demo->stats()->accounts, 8);

    // Each resident has been a member for as long as the demo says, not since the server started.
    const std::vector<std::pair<std::string, int64_t>> residents{{"Ada", 900}, {"Grace", 700}, {"Linus", 650},
                                                                 {"Hedy", 40}, {"Alan", 3},    {"Joan", 120}};
    for (const auto& [resident, days] : residents) {
        demo->buddyList().loadProfile(resident);
    }
    const auto profileOf = [&](const std::string& name) -> const Profile* {
        const auto& profiles = demo->buddyList().profiles();
        const auto found =
            std::ranges::find_if(profiles, [&](const auto& entry) { return entry.second.name == name; });
        return found != profiles.end() ? &found->second : nullptr;
    };
    ASSERT_TRUE(eventually([&] {
        return std::ranges::all_of(residents, [&](const auto& resident) {
            const Profile* profile = profileOf(resident.first);
            return profile != nullptr && !profile->about.empty() && !profile->interests.empty();
        });
    }));
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (const auto& [resident, days] : residents) {
        EXPECT_NEAR(static_cast<double>(now - profileOf(resident)->memberSince) / 86'400'000.0,
                    static_cast<double>(days), 0.1)
            << resident;
    }

    std::optional<Answer<BuddyList::SearchPage>> found;
    demo->buddyList().searchMembers("Engines", false, std::nullopt, [&](const auto& page) { found = page; });
    ASSERT_TRUE(eventually([&] { return found.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<BuddyList::SearchPage>(*found));
    const auto& members = std::get<BuddyList::SearchPage>(*found).members;
    EXPECT_TRUE(std::ranges::any_of(members, [](const MemberSummary& one) { return one.name == "Ada"; }));

    // The lobby's residents are there and greet the member within a few seconds.
    demo->rooms().join("The Lobby");
    ASSERT_TRUE(eventually(
        [&] {
            const auto& rooms = demo->rooms().rooms();
            const auto lobby = std::ranges::find_if(
                rooms, [](const auto& entry) { return entry.second.info.name == "The Lobby"; });
            return lobby != rooms.end() && lobby->second.occupants.size() >= 3 &&
                   std::ranges::any_of(lobby->second.log, [](const ChatLine& line) {
                       return line.from == "Ada" || line.from == "Hedy";
                   });
        },
        10'000));
    // Hedy offers the member in the lobby something to wear, a step after they step in.
    ASSERT_TRUE(eventually([&] { return !demo->rooms().propOffers().empty(); }, 10'000));
    EXPECT_EQ(demo->rooms().propOffers().front().from, "Hedy");
    EXPECT_EQ(demo->rooms().propOffers().front().room, "The Lobby");

    // The app the tour points at has a page of its own, which the world serves, and a ticket for it.
    const AppInfo* chess = demo->apps().app("chess");
    ASSERT_NE(chess, nullptr);
    ASSERT_TRUE(chess->link(chess->url, "ticket").has_value()) << chess->url;
    QNetworkAccessManager web;
    QNetworkReply* page = web.get(QNetworkRequest(QUrl(QString::fromStdString(chess->url))));
    // The world's certificate is its own, as the chat server's is.
    QObject::connect(page, &QNetworkReply::sslErrors, page, [page] { page->ignoreSslErrors(); });
    ASSERT_TRUE(eventually([&] { return page->isFinished(); }));
    EXPECT_EQ(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(page->readAll().contains("Chess Club"));
    page->deleteLater();
    std::optional<std::string> ticket;
    demo->request(
        client::GetTicket{.app = "chess"},
        [&](const ServerMessage& reply) {
            if (const auto* given = std::get_if<server::Ticket>(&reply)) {
                ticket = given->token;
            }
            return Reply::taken;
        },
        ChatClient::nothingWaits());
    ASSERT_TRUE(eventually([&] { return ticket.has_value(); }));
    EXPECT_FALSE(ticket->empty());

    // Ada's group chat invitation and Alan's challenge arrive within the world's first steps.
    ASSERT_TRUE(eventually([&] { return !demo->groupChats().groupChatInvites().empty(); }, 15'000));
    EXPECT_EQ(demo->groupChats().groupChatInvites().front().from, "Ada");
    ASSERT_TRUE(eventually([&] { return !demo->apps().challengeInvites().empty(); }));
    // Accepted, it says the demo has no tables rather than offering a page that isn't there.
    demo->apps().answerChallenge(demo->apps().challengeInvites().front(), true);
    ASSERT_TRUE(eventually([&] {
        return std::ranges::any_of(demo->conversations().linesOf("alan"), [](const ChatLine& line) {
            return line.text ==
                   "The rated Blitz challenge with Alan didn't work out: the demo world has no game tables, "
                   "so this game can't start.";
        });
    })) << (demo->conversations().linesOf("alan").empty()
                ? ""
                : demo->conversations().linesOf("alan").back().text);
}

TEST_F(DemoWorldProgram, TheEncryptedResidentAnswersEndToEndAndTheLockHasASafetyNumber) {
    // Kept for the whole run: encryption work in flight may outlive the session that started it.
    static const std::unique_ptr<KeychainBackend> keyring = makeMemoryKeychain();
    static const QTemporaryDir folder;
    auto demo = signedOn(
        "demo", "demo",
        std::make_shared<E2ELinkFactory>(E2EVault(std::filesystem::path(folder.path().toStdString()) / "E2E",
                                                  "Velmorin demo test E2E", *keyring)));
    ASSERT_TRUE(eventually([&] { return demo->encryption().running(); }));

    // Joan signs on as the program starts; the lock learns her devices when asked, once each fetch ends.
    for (int asked = 0; asked < 40 && demo->encryption().e2eStatus("Joan") != E2EStatus::encrypted; ++asked) {
        const int64_t generation = demo->encryption().e2eGeneration();
        demo->encryption().checkE2E("Joan");
        ASSERT_TRUE(eventually([&] { return demo->encryption().e2eGeneration() > generation; }));
        QTest::qWait(250);
    }
    ASSERT_EQ(demo->encryption().e2eStatus("Joan"), E2EStatus::encrypted);
    demo->sendIM("Joan", "Is this line private?", {});
    const auto answer = [&]() -> const ChatLine* {
        for (const ChatLine& line : demo->conversations().linesOf("joan")) {
            if (line.from == "Joan") {
                return &line;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(eventually([&] { return answer() != nullptr; }, 10'000));
    EXPECT_TRUE(answer()->encrypted);
    // Joan's answer gives her side of the safety number, the same number the member's lock shows.
    ASSERT_TRUE(demo->encryption().safetyNumber("Joan").has_value());
    EXPECT_NE(
        utf8Of(answer()->text)
            .find("safety number, as my side shows it: " + *demo->encryption().safetyNumber("Joan") + "."),
        std::string::npos)
        << answer()->text;
    const auto mine = std::ranges::find_if(demo->conversations().linesOf("joan"),
                                           [](const ChatLine& line) { return line.from != "Joan"; });
    ASSERT_NE(mine, demo->conversations().linesOf("joan").end());
    EXPECT_TRUE(mine->encrypted);
}

TEST_F(DemoWorldProgram, TheOperatorSignsOnWithThePrintedPasswordAndHasSomethingToLookAt) {
    const QRegularExpression password(QStringLiteral("operator \\(an operator\\), password (\\S+)\\."));
    const auto match = password.match(said[2]);
    ASSERT_TRUE(match.hasMatch()) << said[2].toStdString();
    auto desk = signedOn("operator", match.captured(1).toStdString());
    ASSERT_TRUE(eventually([&] { return desk->operators().isOperator(); }));
    const auto nonEmpty = [](const auto& list) { return list.has_value() && !list->empty(); };
    // Every pane of the panel has demo data: a table of each query and what its answer must hold.
    const std::vector<std::pair<const char*, std::function<bool(const AdminData&)>>> panes{
        {"reports", [&](const AdminData& data) { return nonEmpty(data.reports); }},
        {"members", [&](const AdminData& data) { return data.members && data.members->size() == 8; }},
        {"invites", [&](const AdminData& data) { return nonEmpty(data.invites); }},
        {"rooms", [&](const AdminData& data) { return nonEmpty(data.rooms); }},
        {"media", [&](const AdminData& data) { return nonEmpty(data.media); }},
        {"gallery", [&](const AdminData& data) { return nonEmpty(data.gallery); }},
        {"audit", [&](const AdminData& data) { return nonEmpty(data.audit); }},
        // The Sign-ups filter's word is "signup".
        {"problems",
         [&](const AdminData& data) {
             return nonEmpty(data.problems) &&
                    std::ranges::any_of(*data.problems,
                                        [](const AdminProblem& problem) { return problem.kind == "signup"; });
         }},
        // The server's own counts: the operator, five residents and Joan online of eight accounts, the
        // two open reports, and the operator named.
        {"server",
         [&](const AdminData& data) {
             return data.server && data.server->stats.online == 7 && data.server->stats.accounts == 8 &&
                    data.server->stats.uptime >= 0 && data.server->stats.peakOnline >= 7 &&
                    data.server->openReports == 2 &&
                    data.server->operators == std::vector<std::string>{"operator"};
         }},
    };
    for (const auto& [kind, holds] : panes) {
        SCOPED_TRACE(kind);
        // Asked again while Joan's own session may still be signing on.
        bool held = false;
        for (int asked = 0; asked < 20 && !held; ++asked) {
            std::optional<Answer<AdminData>> answered;
            desk->operators().admin(AdminQuery{.kind = kind, .limit = AdminQuery::listLimit},
                                    [&](const auto& answer) { answered = answer; });
            ASSERT_TRUE(eventually([&] { return answered.has_value(); }));
            ASSERT_TRUE(std::holds_alternative<AdminData>(*answered));
            held = holds(std::get<AdminData>(*answered));
            if (!held) {
                QTest::qWait(250);
            }
        }
        EXPECT_TRUE(held);
    }
}

TEST_F(DemoWorldProgram, TheOutsideAccountSignsOnToBothNetworksAndItsBuddiesAnswer) {
    const QRegularExpression outside(QStringLiteral("Host 127\\.0\\.0\\.1, Port (\\d+) with Protocol OSCAR "
                                                    "or Port (\\d+) with Protocol TOC, Screen name (\\S+), "
                                                    "Password (\\S+)\\.$"));
    const auto match = outside.match(said[3]);
    ASSERT_TRUE(match.hasMatch()) << said[3].toStdString();
    for (const auto& [kind, port] :
         {std::pair{AIMProtocol::oscar, match.captured(1)}, std::pair{AIMProtocol::toc, match.captured(2)}}) {
        SCOPED_TRACE(kind == AIMProtocol::oscar ? "OSCAR" : "TOC");
        const auto settings = UserDefaults::inMemory();
        Networks networks(*settings, NetworkServices{.timers = &timers});
        NetworkAccount account = NetworkAccount::make(match.captured(3).toStdString());
        account.host = "127.0.0.1";
        account.port = static_cast<uint16_t>(port.toUInt());
        account.kind = kind;
        networks.save(account, match.captured(4).toStdString());
        networks.velmorinDidSignOn();
        NetworkConnection& connection =
            *networks.connection(QUuid::fromString(QString::fromStdString(account.id)));
        ASSERT_TRUE(eventually([&] { return connection.isOnline(); })) << connection.state().text.sent();
        ASSERT_TRUE(eventually(
            [&] { return connection.buddies().contains("ada") && connection.buddies().at("ada").online; }));

        // Ada's answer quotes the IM, so it also shows the server read the text the client sent.
        connection.sendIM("ada", "Are you there? <3 & a \u00E9clair");
        ASSERT_TRUE(eventually([&] {
            const auto lines = connection.conversations().find("ada");
            return lines != connection.conversations().end() &&
                   std::ranges::any_of(lines->second, [](const ChatLine& line) {
                       return line.from == "Ada" &&
                              line.text ==
                                  "Your IM reached the outside network: Are you there? <3 & a \u00E9clair";
                   });
        }));
        networks.velmorinDidSignOff();
    }
}

TEST(DemoWorldResidents, KeepClearOfTheSpotWhereAMemberStepsIn) {
    // Closer than this, a resident's avatar covers the member's own.
    constexpr double clearance = 0.15;
    testing::DemoWorld world(testing::DemoWorld::options(), 2);
    // Enough steps for every turn of the residents' moves, several times over.
    for (int look = 0; look < 150; ++look) {
        QTest::qWait(4);
        for (const char* name : {"The Lobby", "Workshop", "Arcade"}) {
            for (const Occupant& resident : world.server().room(name)->occupants) {
                const double distance = std::hypot(resident.x - testing::LoopbackServer::entryX,
                                                   resident.y - testing::LoopbackServer::entryY);
                ASSERT_GE(distance, clearance)
                    << resident.name << " in " << name << " at " << resident.x << ", " << resident.y;
            }
        }
    }
}

} // namespace
} // namespace velmorin
