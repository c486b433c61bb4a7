// Whole sessions against a relay that lies: a start the server forged under a buddy's device, backed by
// a key listing that names the server's identity, shows only after the member is told that the buddy's
// keys changed, in a conversation with lines and in one without; stored keys that no longer open are
// kept aside and the status says so; a history pass whose fetch fails ends and the next one follows.
#include "clientkit/tests/diagnostic_log_text.hpp"
#include "clientkit/tests/e2e_client/forged_device.hpp"
#include "clientkit/tests/e2e_session/two_sessions_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin::testing {
namespace {

using std::chrono::seconds;

class LyingServerTest : public TwoSessionsTest {
protected:
    // Lists `forged`'s identity and prekey under its device id, as if that device had new keys.
    void listForged(const ForgedDevice& forged) {
        const LoopbackE2E::Device keys = forged.published(number("Grace"), "Grace's laptop");
        server.e2e().tamperKeys = [keys](server::Keys& listing) {
            for (E2EDeviceKeys& listed : listing.devices) {
                if (listed.device == keys.keys.device) {
                    listed.identity = keys.keys.identity;
                    listed.signedPrekey = keys.keys.signedPrekey;
                    listed.oneTimePrekey.reset();
                }
            }
        };
    }
    void deliverForged(ForgedDevice& forged, const std::string& id, const std::string& text) {
        LoopbackE2E::Device& ada = *server.e2e().device(number("Ada"), newestDevice("Ada"));
        server.send("Ada", server::EncryptedIM{.message = forged.sealFor(ada, {.text = text},
                                                                         {.id = id,
                                                                          .from = "Grace",
                                                                          .fromNumber = number("Grace"),
                                                                          .to = "Ada",
                                                                          .toNumber = number("Ada")})});
    }
    static std::vector<std::string> texts(const std::vector<ChatLine>& lines) {
        std::vector<std::string> out;
        for (const ChatLine& line : lines) {
            out.push_back(utf8Of(line.text));
        }
        return out;
    }
    // Session time passes in steps the server's answers keep up with, so the connection stays alive.
    void passTime(Device& device, seconds total) {
        for (seconds passed{0}; passed < total; passed += seconds(10)) {
            device.timers.advance(std::min(seconds(10), total - passed));
            settle(device);
        }
    }
    void waitForClientsToEnd(Device& device) {
        ASSERT_TRUE(eventually([&] {
            return std::all_of(device.factory->clients.begin(), device.factory->clients.end(),
                               [](const std::weak_ptr<E2EClient>& client) { return client.expired(); });
        }));
    }
};

TEST_F(LyingServerTest, AForgedStartShowsOnlyAfterTheChangeNoteWithLinesOrWithout) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    grace->session->sendIM("Ada", "hello ada", {});
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "hello ada") != nullptr; }));
    const std::string note = "Grace's keys changed on Velmorin for Linux. Their safety number changed.";

    ForgedDevice mallory(newestDevice("Grace"));
    listForged(mallory);
    deliverForged(mallory, "forged-1", "forged into a talk");
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "forged into a talk") != nullptr; }));
    EXPECT_EQ(texts(ada->lines("grace")),
              (std::vector<std::string>{"hello ada", note, "forged into a talk"}));

    // A new session on the same device: the conversation has no line yet, and the note starts it.
    ada->session.reset();
    waitForClientsToEnd(*ada);
    signOn(*ada);
    ASSERT_TRUE(ada->lines("grace").empty());
    ForgedDevice again(newestDevice("Grace"));
    listForged(again);
    deliverForged(again, "forged-2", "forged into silence");
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "forged into silence") != nullptr; }));
    EXPECT_EQ(texts(ada->lines("grace")), (std::vector<std::string>{note, "forged into silence"}));
}

TEST_F(LyingServerTest, AVaultSealedUnderAnotherKeyIsKeptAsideLoggedAndShown) {
    auto ada = device("Ada", "lovelace");
    const std::string first = newestDevice("Ada");
    EXPECT_FALSE(ada->encryption().problem());
    ada->session.reset();
    waitForClientsToEnd(*ada);
    const std::string account = E2EVault::name(number("Ada"), "127.0.0.1");
    ada->keyring->items->storeBinary(ada->vault().service(), account, std::vector<uint8_t>(32, 0x5a));

    signOn(*ada);
    EXPECT_EQ(ada->encryption().problem(), std::string(Encryption::newKeysText));
    EXPECT_NE(newestDevice("Ada"), first) << "a new identity, published";
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(ada->vault().folder())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            kept.push_back(entry.path().filename().string());
        }
    }
    EXPECT_EQ(kept.size(), 2u) << "the device and history files, each under a name of its own";
    EXPECT_TRUE(
        logHas("encryption store: the device file of " + account + " could not be opened and was kept as"));
}

TEST_F(LyingServerTest, AHistoryPassWhoseFetchFailsEndsAndTheNextFollowsTenMinutesLater) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    ASSERT_EQ(ada->encryption().historyState(), E2EHistoryState::ready);
    ada->encryption().setSyncsHistory(true);
    ASSERT_TRUE(eventually([&] { return ada->encryption().syncsHistory(); }));
    settle(*ada);
    grace->session->sendIM("Ada", "for the history", {});
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "for the history") != nullptr; }));

    server.e2e().answerNext<client::GetHistory>(server::Error{.message = "busy"});
    const std::size_t fetches = server.receivedOf<client::GetHistory>().size();
    passTime(*ada, seconds(600));
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetHistory>().size() > fetches; }));
    settle(*ada);
    // The failed pass ended, so the next one follows ten minutes on, not before. Its end is taken off the
    // encryption worker, which a loaded machine can leave a step or two behind the clock, so the test
    // steps on until it comes rather than stopping at 620 s.
    const std::size_t lists = server.receivedOf<client::ListHistory>().size();
    const auto listed = [&] { return server.receivedOf<client::ListHistory>().size() > lists; };
    seconds passed{0};
    while (passed < seconds(1200) && !listed()) {
        passTime(*ada, seconds(10));
        passed += seconds(10);
        if (passed >= seconds(600)) {
            eventually(listed, 500);
        }
    }
    ASSERT_TRUE(listed()) << "no pass followed the failed one";
    EXPECT_GE(passed, seconds(600)) << "the next pass came before its ten minutes";
    EXPECT_EQ(ada->session->state(), ChatClient::State::signedOn);
}

} // namespace
} // namespace velmorin::testing
