// The demo server program, started as tools/run --local starts it, with real sessions signed on to it:
// the certificate it prints is the one the trust question shows; every resident has a profile and a
// search finds them; a room's residents speak to a member who steps in, and one offers a prop; a
// resident invites the member into a group chat and answers there; a challenge arrives; the operator,
// with the password the program printed, is an operator whose reports, problems and audit log are not
// empty; the encrypted resident, a session of its own inside the program, answers an IM end to end;
// and the outside account signs on to both outside servers, where its buddies answer.
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "protocol/wire/server_message.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QProcess>
#include <QTest>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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
        program.kill();
        program.waitForFinished(10'000);
    }

    std::unique_ptr<ChatClient> signedOn(const std::string& name, const std::string& password,
                                         std::shared_ptr<EncryptionFactory> encryption = {}) {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers, .random = [] { return 0.5; }};
        environment.services.encryptionFactory = std::move(encryption);
        auto client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn({.host = "127.0.0.1", .port = port, .name = name, .password = password, .encrypted = true});
        const bool asked = eventually([&] { return client->trustPrompt().has_value() || client->state() == ChatClient::State::signedOn; });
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
    const std::vector<std::string> residents{"Ada", "Grace", "Linus", "Hedy", "Alan", "Joan"};
    for (const std::string& resident : residents) {
        demo->buddyList().loadProfile(resident);
    }
    ASSERT_TRUE(eventually([&] {
        return std::ranges::all_of(residents, [&](const std::string& name) {
            const auto& profiles = demo->buddyList().profiles();
            const auto found = std::ranges::find_if(profiles, [&](const auto& entry) { return entry.second.name == name; });
            return found != profiles.end() && !found->second.about.empty() && !found->second.interests.empty();
        });
    }));

    std::optional<Answer<BuddyList::SearchPage>> found;
    demo->buddyList().searchMembers("Engines", false, std::nullopt, [&](const auto& page) { found = page; });
    ASSERT_TRUE(eventually([&] { return found.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<BuddyList::SearchPage>(*found));
    const auto& members = std::get<BuddyList::SearchPage>(*found).members;
    EXPECT_TRUE(std::ranges::any_of(members, [](const MemberSummary& one) { return one.name == "Ada"; }));

    // The lobby's residents are there and greet the member within a few seconds.
    demo->rooms().join("The Lobby");
    ASSERT_TRUE(eventually([&] {
        const auto& rooms = demo->rooms().rooms();
        const auto lobby = std::ranges::find_if(rooms, [](const auto& entry) { return entry.second.info.name == "The Lobby"; });
        return lobby != rooms.end() && lobby->second.occupants.size() >= 3 &&
               std::ranges::any_of(lobby->second.log, [](const ChatLine& line) { return line.from == "Ada" || line.from == "Hedy"; });
    }, 10'000));
    // Hedy offers the member in the lobby something to wear, a step after they step in.
    ASSERT_TRUE(eventually([&] { return !demo->rooms().propOffers().empty(); }, 10'000));
    EXPECT_EQ(demo->rooms().propOffers().front().from, "Hedy");
    EXPECT_EQ(demo->rooms().propOffers().front().room, "The Lobby");

    // Ada's group chat invitation and Alan's challenge arrive within the world's first steps.
    ASSERT_TRUE(eventually([&] { return !demo->groupChats().groupChatInvites().empty(); }, 15'000));
    EXPECT_EQ(demo->groupChats().groupChatInvites().front().from, "Ada");
    ASSERT_TRUE(eventually([&] { return !demo->apps().challengeInvites().empty(); }));
}

TEST_F(DemoWorldProgram, TheEncryptedResidentAnswersEndToEndAndTheLockHasASafetyNumber) {
    // Kept for the whole run: encryption work in flight may outlive the session that started it.
    static const std::unique_ptr<KeychainBackend> keyring = makeMemoryKeychain();
    static const QTemporaryDir folder;
    auto demo = signedOn("demo", "demo", std::make_shared<E2ELinkFactory>(E2EVault(
        std::filesystem::path(folder.path().toStdString()) / "E2E", "Velmorin demo test E2E", *keyring)));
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
    EXPECT_NE(answer()->text.find("safety number"), std::string::npos) << answer()->text;
    const auto mine = std::ranges::find_if(demo->conversations().linesOf("joan"),
                                           [](const ChatLine& line) { return line.from != "Joan"; });
    ASSERT_NE(mine, demo->conversations().linesOf("joan").end());
    EXPECT_TRUE(mine->encrypted);
    EXPECT_TRUE(demo->encryption().safetyNumber("Joan").has_value());
}

TEST_F(DemoWorldProgram, TheOperatorSignsOnWithThePrintedPasswordAndHasSomethingToLookAt) {
    const QRegularExpression password(QStringLiteral("operator \\(an operator\\), password (\\S+)\\."));
    const auto match = password.match(said[2]);
    ASSERT_TRUE(match.hasMatch()) << said[2].toStdString();
    auto desk = signedOn("operator", match.captured(1).toStdString());
    ASSERT_TRUE(eventually([&] { return desk->operators().isOperator(); }));
    for (const char* kind : {"reports", "problems", "audit"}) {
        SCOPED_TRACE(kind);
        std::optional<Answer<AdminData>> answered;
        desk->operators().admin(AdminQuery{.kind = kind, .limit = AdminQuery::listLimit}, [&](const auto& answer) { answered = answer; });
        ASSERT_TRUE(eventually([&] { return answered.has_value(); }));
        ASSERT_TRUE(std::holds_alternative<AdminData>(*answered));
        const AdminData& data = std::get<AdminData>(*answered);
        const bool filled = (data.reports && !data.reports->empty()) || (data.problems && !data.problems->empty()) ||
                            (data.audit && !data.audit->empty());
        EXPECT_TRUE(filled);
    }
}

TEST_F(DemoWorldProgram, TheOutsideAccountSignsOnToBothNetworksAndItsBuddiesAnswer) {
    const QRegularExpression outside(QStringLiteral(
        "OSCAR at 127\\.0\\.0\\.1:(\\d+) and TOC at 127\\.0\\.0\\.1:(\\d+), screen name (\\S+), password (\\S+)\\."));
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
        NetworkConnection& connection = *networks.connection(QUuid::fromString(QString::fromStdString(account.id)));
        ASSERT_TRUE(eventually([&] { return connection.isOnline(); })) << connection.state().text;
        ASSERT_TRUE(eventually([&] { return connection.buddies().contains("ada") && connection.buddies().at("ada").online; }));

        // Ada's answer quotes the IM, so it also shows the server read the text the client sent.
        connection.sendIM("ada", "Are you there? <3 & a \u00E9clair");
        ASSERT_TRUE(eventually([&] {
            const auto lines = connection.conversations().find("ada");
            return lines != connection.conversations().end() &&
                   std::ranges::any_of(lines->second, [](const ChatLine& line) {
                       return line.from == "Ada" &&
                              line.text == "Your IM reached the outside network: Are you there? <3 & a \u00E9clair";
                   });
        }));
        networks.velmorinDidSignOff();
    }
}

} // namespace
} // namespace velmorin
