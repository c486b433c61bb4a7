// The session's observed state: notification rules, queries, what sign-off and a change of account
// leave behind, the tour, and conversations with their saved IM windows.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/recording_services.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::eventually;
using testing::LoopbackServer;
using testing::RecordingNetworks;

ChatLine line(const std::string& from, const std::string& text) {
    return ChatLine::make({.from = from, .text = text, .time = ChatLine::date(std::nullopt)});
}

// A chat log with fixed lines for every buddy; records whom it was asked about.
struct FakeChatLogs : Transcripts {
    bool showsRecent() const override { return shows; }
    std::vector<ChatLine> recent(const IM& with, int64_t limit, int64_t days,
                                 const QDateTime&) const override {
        asked.push_back(with.me + "/" + with.buddy + "/" + std::to_string(limit) + "/" +
                        std::to_string(days));
        auto logged = line(with.buddy, "from the log");
        logged.fromLog = true;
        return {logged};
    }
    bool shows = true;
    mutable std::vector<std::string> asked;
};

class ChatClientStateTest : public ::testing::Test {
protected:
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    std::unique_ptr<ChatClient> makeClient() {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.networks = networks;
        environment.services.transcripts = logs;
        return std::make_unique<ChatClient>(std::move(environment));
    }

    void signOn(ChatClient& client, LoopbackServer& server, const std::string& name,
                const std::string& password) {
        client.signOn({.host = "127.0.0.1", .port = server.port(), .name = name, .password = password});
        ASSERT_TRUE(eventually([&] { return client.state() == ChatClient::State::signedOn; }));
        // Signed on is the welcome handled; what the server sent behind it may still wait its turn.
        testing::settle(client, server);
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingNetworks> networks = std::make_shared<RecordingNetworks>();
    std::shared_ptr<FakeChatLogs> logs = std::make_shared<FakeChatLogs>();
};

TEST_F(ChatClientStateTest, EqualWritesAreSilentExceptForValuesWithoutEquality) {
    auto client = makeClient();
    QSignalSpy warning(&client->account(), &Account::myWarningChanged);
    QSignalSpy host(&client->operators(), &Operators::hostChanged);
    QSignalSpy conversations(&client->conversations(), &Conversations::conversationsChanged);
    QSignalSpy added(&client->conversations(), &Conversations::conversationAdded);
    client->account().setMyWarning(5);
    client->account().setMyWarning(5);
    client->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    client->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    client->conversations().startConversation("ada");
    client->conversations().startConversation("ada");
    client->conversations().setConversations(client->conversations().conversations());
    EXPECT_EQ(warning.count(), 1);
    EXPECT_EQ(host.count(), 1);
    // A conversation started is one added, not a whole replacement.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(conversations.count(), 0);

    client->account().setInvisible(true);
    client->account().setInvisible(true);
    EXPECT_EQ(networks->invisibility, std::vector<bool>{true});
    // The icon is passed on every write, with its address only when that is a valid one.
    const MediaInfo icon{.url = "https://example.org/icon.png"};
    client->account().setMyIcon(icon);
    client->account().setMyIcon(icon);
    client->account().setMyIcon(MediaInfo{.url = "not an address"});
    EXPECT_EQ(networks->icons, (std::vector<std::optional<std::string>>{icon.url, icon.url, std::nullopt}));
}

TEST_F(ChatClientStateTest, Queries) {
    auto client = makeClient();
    client->rooms().setWalkedTo({{"a", "b"}, {"b", "a"}, {"c", "c"}, {"d", "e"}, {"e", "f"}});
    const std::pair<const char*, const char*> rooms[] = {
        {"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "f"}, {"x", "x"}};
    for (const auto& [from, to] : rooms) {
        EXPECT_EQ(client->rooms().currentRoomKey(from), to) << from;
    }
    client->conversations().setRenamedKeys({{"a", "b"}, {"b", "c"}, {"p", "q"}, {"q", "p"}, {"s", "s"}});
    EXPECT_EQ(client->conversations().currentKey("a"), "c");
    EXPECT_EQ(client->conversations().currentKey("p"), "p");
    EXPECT_EQ(client->conversations().currentKey("s"), "s");

    EXPECT_FALSE(client->operators().isHost("Velmorin"));
    client->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    EXPECT_TRUE(client->operators().isHost("VELMORIN"));
    EXPECT_FALSE(client->operators().isHost("Velmorina"));

    EXPECT_FALSE(client->account().needsCode());
    client->account().setTwoFactor(TwoFactorInfo{.on = false});
    EXPECT_FALSE(client->account().needsCode());
    client->account().setTwoFactor(TwoFactorInfo{.on = true});
    EXPECT_TRUE(client->account().needsCode());

    EXPECT_FALSE(client->account().myIconURL());
    client->account().setMyIcon(MediaInfo{.previewURL = "https://example.org/p.png"});
    EXPECT_EQ(client->account().myIconURL(), "https://example.org/p.png");
    client->account().setMyIcon(
        MediaInfo{.url = "https://example.org/i.png", .previewURL = "https://example.org/p.png"});
    EXPECT_EQ(client->account().myIconURL(), "https://example.org/i.png");
}

TEST_F(ChatClientStateTest, SignOffClearsSecretsAndAnotherAccountSeesNothingOfTheLast) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    server.addAccount("Grace", "hopper");
    auto client = makeClient();
    signOn(*client, server, "Ada", "lovelace");
    const LinesByKey talks{{"bob", {line("bob", "hi")}}};
    client->conversations().setConversations(talks);
    client->operators().setHostChats({{"bob", {HostMessage{.id = 1, .text = "help"}}}});
    client->apps().setChallengeInvites({ChallengeInvite{.id = "c1", .from = "bob"}});
    client->apps().setLiveAlerts({LiveAlert::make("bob", Activity{.kind = "game", .title = "Chess"})});
    client->account().setClassicPassword(ClassicPasswordInfo{.password = "secret"});
    client->encryption().setBackupPhrase("seven words");
    client->buddyList().setBuddies({{"bob", Presence{.name = "Bob"}}});
    client->conversations().setTyping({"bob"});

    // A lost connection empties only who is typing.
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    EXPECT_TRUE(client->conversations().typing().empty());
    EXPECT_EQ(client->buddyList().buddies().size(), 1U);

    client->signOff();
    EXPECT_FALSE(client->account().classicPassword());
    EXPECT_FALSE(client->encryption().backupPhrase());
    EXPECT_TRUE(client->buddyList().buddies().empty());
    EXPECT_EQ(client->conversations().conversations().at("bob").back().text, "hi");
    EXPECT_EQ(client->account().screenName(), "Ada");

    // The same account again finds its conversations.
    signOn(*client, server, "ada", "lovelace");
    EXPECT_TRUE(client->conversations().conversations().contains("bob"));
    client->signOff();

    signOn(*client, server, "Grace", "hopper");
    EXPECT_TRUE(client->conversations().conversations().empty());
    EXPECT_TRUE(client->operators().hostChats().empty());
    EXPECT_TRUE(client->apps().challengeInvites().empty());
    EXPECT_TRUE(client->apps().liveAlerts().empty());
}

TEST_F(ChatClientStateTest, RefusalsAskingForACodeBecomeACodeRequest) {
    struct Case {
        const char* name;
        std::optional<std::string> code;
        bool wrong;
    };
    const Case cases[] = {{"code needed", std::nullopt, false}, {"wrong code", "000000", true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackServer server;
        server.addAccount("Ada", "lovelace").code = "123456";
        auto client = makeClient();
        client->signOn({.host = "127.0.0.1",
                        .port = server.port(),
                        .name = "Ada",
                        .password = "lovelace",
                        .code = test.code});
        ASSERT_TRUE(eventually([&] { return client->codeRequest().has_value(); }));
        EXPECT_EQ(client->codeRequest()->name, "Ada");
        EXPECT_EQ(client->codeRequest()->host, "127.0.0.1");
        EXPECT_EQ(client->codeRequest()->wrong, test.wrong);
        EXPECT_FALSE(client->lastError());
        EXPECT_EQ(client->state(), ChatClient::State::signedOff);
        // Signing on again with the right code clears the request.
        client->signOn({.host = "127.0.0.1",
                        .port = server.port(),
                        .name = "Ada",
                        .password = "lovelace",
                        .code = "123456"});
        EXPECT_FALSE(client->codeRequest());
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    }
}

TEST_F(ChatClientStateTest, TheTourAdvancesEndsAndStaysDone) {
    auto client = makeClient();
    ASSERT_EQ(client->tourSteps().size(), 2U);
    client->nextTourStep();
    EXPECT_FALSE(client->tourStep());
    EXPECT_FALSE(defaults->flag(ChatClient::tourDoneKey));

    client->startTourIfNew();
    EXPECT_EQ(client->currentTourStep(), client->tourSteps()[0]);
    client->nextTourStep();
    EXPECT_EQ(client->currentTourStep(), client->tourSteps()[1]);
    client->nextTourStep();
    EXPECT_FALSE(client->tourStep());
    EXPECT_EQ(defaults->flag(ChatClient::tourDoneKey), true);

    auto later = makeClient();
    later->startTourIfNew();
    EXPECT_FALSE(later->tourStep());
    later->startTour();
    EXPECT_EQ(later->tourStep(), 0);
    // An index past the steps hides the card, and the next step ends the tour.
    later->setTourStep(int64_t{4});
    EXPECT_FALSE(later->currentTourStep());
    later->nextTourStep();
    EXPECT_FALSE(later->tourStep());
}

TEST_F(ChatClientStateTest, KnownNumbersAreReadAtConstructionWhenWellFormed) {
    defaults->set("knownNumbers", std::map<std::string, int64_t>{{"bob", 7}});
    EXPECT_EQ(makeClient()->buddyList().knownNumbers(), (KeyedNumber{{"bob", 7}}));
    defaults->set("knownNumbers", std::map<std::string, std::string>{{"bob", "7"}});
    EXPECT_TRUE(makeClient()->buddyList().knownNumbers().empty());
}

// A flood of numbered presences and strangers' numbers writes the settings at most once per interval and
// once more at the end, and the record keeps every buddy's number and only the strangers met last, each
// stranger costing the same however many came before.
TEST_F(ChatClientStateTest, KnownNumbersAreSavedOncePerIntervalAndKeepTheLatestStrangers) {
    auto client = makeClient();
    client->handle(server::BuddyGroups{
        .list = {{.name = "Friends", .members = {"Buddy0", "Buddy1", "Buddy2", "Late"}}}});
    int saves = 0;
    QObject::connect(defaults.get(), &UserDefaults::changed,
                     [&](const QString& key) { saves += key == "knownNumbers" ? 1 : 0; });
    for (int i = 0; i < 3; ++i) {
        client->handle(
            server::PresenceMessage{.buddy = Presence{.name = "Buddy" + std::to_string(i), .number = i}});
    }
    EXPECT_EQ(client->buddyList().knownNumber("buddy2"), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(defaults->integerMap("knownNumbers"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves > 0; }, 3 * BuddyList::knownNumbersSaveInterval));
    EXPECT_EQ(defaults->integerMap("knownNumbers"),
              (KeyedNumber{{"buddy0", 0}, {"buddy1", 1}, {"buddy2", 2}}));

    constexpr int strangers = 8 * static_cast<int>(BuddyList::rememberedStrangers);
    constexpr int block = strangers / 8;
    std::vector<qint64> blocks;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < strangers; ++i) {
        client->buddyList().remember("Stranger" + std::to_string(i), 1'000 + i);
        QCoreApplication::processEvents();
        if ((i + 1) % block == 0) {
            blocks.push_back(clock.nsecsElapsed());
            clock.restart();
        }
    }
    // Nothing else was written meanwhile; the first and the last block of strangers cost alike.
    EXPECT_EQ(saves, 1);
    EXPECT_LT(blocks.back(), 3 * blocks.front() + 20'000'000)
        << blocks.front() << " ns, then " << blocks.back();
    // What is still unsaved when the session goes is written then, bounded, buddies first met or not.
    client->handle(server::PresenceMessage{.buddy = Presence{.name = "Late", .number = 9}});
    client.reset();
    EXPECT_EQ(saves, 2);
    const KeyedNumber saved = defaults->integerMap("knownNumbers").value_or(KeyedNumber{});
    EXPECT_LE(saved.size(), BuddyList::rememberedStrangers * 5 / 4 + 4);
    EXPECT_EQ(saved.at("late"), 9);
    EXPECT_EQ(saved.at("buddy0"), 0);
    EXPECT_EQ(saved.at("stranger" + std::to_string(strangers - 1)), 1'000 + strangers - 1);
    EXPECT_FALSE(saved.contains("stranger0"));
}

// A server sending list after list, each of one new buddy: the session's numbers keep the names on the
// list now, those whose conversation is held, and the newest others by the one keeping rule.
TEST_F(ChatClientStateTest, ListsOfEverNewBuddiesLeaveBoundedNumberMaps) {
    auto client = makeClient();
    BuddyList& list = client->buddyList();
    client->conversations().startConversation("held");
    list.rememberChecked("Held", 77);
    constexpr int lists = 8 * static_cast<int>(StrangerKeeping::kept);
    for (int i = 0; i < lists; ++i) {
        client->handle(
            server::Buddies{.list = {Presence{.name = "Buddy" + std::to_string(i), .number = 10'000 + i}}});
    }
    EXPECT_LE(list.numbers().size(), StrangerKeeping::kept * 5 / 4 + 2);
    const std::string last = "buddy" + std::to_string(lists - 1);
    EXPECT_EQ(list.number(last), 10'000 + lists - 1);
    EXPECT_EQ(list.lastKeyOf(10'000 + lists - 1), last);
    EXPECT_EQ(list.number("held"), 77) << "a held conversation keeps whom it is with";
    EXPECT_FALSE(list.number("buddy0"));
    EXPECT_FALSE(list.lastKeyOf(10'000)) << "a number forgotten leads to no name";
}

// A server paging history in which one name writes with ever new numbers: each turns the conversation
// to another account and leaves the one before it a former number; of those the newest are kept, so
// that the name costs bounded memory however many accounts it claims.
TEST_F(ChatClientStateTest, OneNameWithEverNewNumbersLeavesBoundedNumberMaps) {
    auto client = makeClient();
    BuddyList& list = client->buddyList();
    constexpr int64_t pages = static_cast<int64_t>(StrangerKeeping::kept * 3 / 2);
    for (int64_t n = 0; n < pages; ++n) {
        client->handle(
            server::ImHistory{.messages = {HistoryIM{.id = "h" + std::to_string(n),
                                                     .at = 1'700'000'000'000 + n,
                                                     .from = OutsideWords("Mallory"),
                                                     .fromNumber = 1'000 + n,
                                                     .to = "Ada",
                                                     .text = OutsideWords("hi " + std::to_string(n))}}});
    }
    EXPECT_EQ(list.number("mallory"), 1'000 + pages - 1);
    EXPECT_EQ(list.lastKeyOf(1'000 + pages - 1), "mallory");
    EXPECT_EQ(list.lastKeyOf(1'000 + pages - 2), "mallory")
        << "a recent former number still leads to the name";
    EXPECT_FALSE(list.lastKeyOf(1'000)) << "the oldest former numbers are let go";
}

TEST_F(ChatClientStateTest, ConversationsArePrefilledOnceFromTheLogsAfterTheWelcome) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    auto client = makeClient();
    // Before the first welcome there is no member to read logs for.
    client->conversations().startConversation("bob");
    EXPECT_TRUE(logs->asked.empty());
    signOn(*client, server, "Ada", "lovelace");
    ASSERT_EQ(logs->asked, std::vector<std::string>{"Ada/bob/20/2"});
    ASSERT_EQ(client->conversations().conversations().at("bob").size(), 1U);
    EXPECT_TRUE(client->conversations().conversations().at("bob")[0].fromLog);

    // A buddy's own spelling is asked for, and each key only once.
    client->buddyList().setBuddies({{"carol", Presence{.name = "Carol"}}});
    client->conversations().startConversation("carol");
    client->conversations().startConversation("carol");
    client->conversations().setConversations(client->conversations().conversations());
    EXPECT_EQ(logs->asked.back(), "Ada/Carol/20/2");
    EXPECT_EQ(logs->asked.size(), 2U);

    // Seen while recent lines are off: never filled later in this process.
    logs->shows = false;
    client->conversations().startConversation("dave");
    logs->shows = true;
    client->conversations().setConversations(client->conversations().conversations());
    EXPECT_TRUE(client->conversations().conversations().at("dave").empty());
}

TEST_F(ChatClientStateTest, OpenIMWindowsAreSavedPerAccountAndReopenedOncePerProcess) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    defaults->set("openIMs", std::map<std::string, std::vector<std::string>>{{"other@host", {"zed"}}});
    auto client = makeClient();
    signOn(*client, server, "Ada", "lovelace");
    const std::string account = "ada@127.0.0.1";
    client->conversations().setRenamedKeys({{"robert", "bob"}});
    // Windows opened in one turn of the event loop are saved once, at its end.
    int writes = 0;
    QObject::connect(defaults.get(), &UserDefaults::changed, client.get(),
                     [&](const QString& key) { writes += key == QStringLiteral("openIMs") ? 1 : 0; });
    client->conversations().imWindowOpened("robert");
    client->conversations().imWindowOpened("bob");
    client->conversations().imWindowOpened("carol");
    EXPECT_EQ(writes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 1);
    auto saved = defaults->stringListMap("openIMs");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->at(account), (std::vector<std::string>{"bob", "carol"}));
    EXPECT_EQ(saved->at("other@host"), std::vector<std::string>{"zed"});

    // Windows closed while quitting stay saved.
    ChatClient::setQuitting(true);
    client->conversations().imWindowClosed("carol");
    QCoreApplication::processEvents();
    ChatClient::setQuitting(false);
    EXPECT_EQ(defaults->stringListMap("openIMs")->at(account).size(), 2U);

    auto next = makeClient();
    std::vector<std::string> opened;
    next->setOpenIMWindow([&](const std::string& name, WindowOpening opening) {
        EXPECT_EQ(opening, WindowOpening::bySession) << "windows coming back at sign-on";
        opened.push_back(name);
    });
    signOn(*next, server, "Ada", "lovelace");
    EXPECT_EQ(opened, (std::vector<std::string>{"bob", "carol"}));
    next->signOff();
    signOn(*next, server, "Ada", "lovelace");
    EXPECT_EQ(opened.size(), 2U);

    for (const char* name : {"robert", "bob", "carol"}) {
        client->conversations().imWindowClosed(name);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(defaults->stringListMap("openIMs")->contains(account));
    EXPECT_TRUE(defaults->stringListMap("openIMs")->contains("other@host"));
    Conversations::forgetOpenIMs(*defaults);
    EXPECT_FALSE(defaults->contains("openIMs"));
}

// A saved list far longer than a member keeps (left by a flood, or by an older version) brings back
// only as many windows as the session opens unasked; the rest wait for the member, and once they
// are shown the saved list is what is open.
TEST_F(ChatClientStateTest, ALongSavedListReopensABoundedNumberOfWindows) {
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    std::vector<std::string> names;
    for (int i = 0; i < 1'000; ++i) {
        names.push_back("sender" + std::to_string(1'000 + i));
    }
    defaults->set("openIMs", std::map<std::string, std::vector<std::string>>{{"ada@127.0.0.1", names}});
    auto client = makeClient();
    std::vector<std::string> opened;
    // As the application's windows do: each reports itself shown as it opens.
    client->setOpenIMWindow([&](const std::string& name, WindowOpening) {
        opened.push_back(name);
        client->conversations().imWindowOpened(name);
    });
    signOn(*client, server, "Ada", "lovelace");
    // None of them is a buddy: they take the places that are not kept for buddies.
    const auto bound = static_cast<std::ptrdiff_t>(Conversations::strangersWindows);
    EXPECT_EQ(opened, std::vector<std::string>(names.begin(), names.begin() + bound));
    KeySet waiting;
    for (const WaitingConversation& conversation : client->conversations().waiting().newestFirst()) {
        EXPECT_EQ(conversation.kind, WaitingConversation::Kind::im);
        waiting.insert(conversation.key);
    }
    // The newest of them wait, by the one keeping rule; the rest are counted.
    const auto kept = static_cast<std::ptrdiff_t>(Conversations::keptUnseen);
    EXPECT_EQ(waiting, KeySet(names.end() - kept, names.end()));
    EXPECT_EQ(client->conversations().waitingDropped(),
              names.size() - Conversations::strangersWindows - Conversations::keptUnseen);
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults->stringListMap("openIMs")->at("ada@127.0.0.1").size(),
              Conversations::strangersWindows);

    // The member opens a waiting one: it leaves the list.
    client->conversations().imWindowOpened(names.back());
    EXPECT_FALSE(client->conversations().waits(names.back()));
}

} // namespace
} // namespace velmorin
