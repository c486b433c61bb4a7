// The relay played as a hostile server: forged starts with lying key listings, devices nobody listed, a
// listing for another member, a planted history-key grant, and replies that fail or never come. Each
// case says what the member is told, in which order, and what stays unacknowledged.
#include "clientkit/tests/e2e_client/e2e_client_fixture.hpp"
#include "clientkit/tests/e2e_client/forged_device.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin::testing {
namespace {

class HostileServerTest : public E2EClientTest {
protected:
    void SetUp() override {
        E2EClientTest::SetUp();
        server.addAccount("Mary", "somerville");
    }

    // What the member's client reported, in order: device changes and opened or failed messages.
    struct Told {
        std::vector<std::string> events;
        void watch(TestDevice& device) {
            device.client().onDevicesChanged = [this](const std::string& name,
                                                      const E2EDevice::Change& change) {
                static constexpr const char* kinds[] = {"added", "changed", "removed"};
                events.push_back(name + " " + kinds[static_cast<int>(change.kind)] +
                                 (change.beforeMessage ? " before a message" : ""));
            };
            device.link->onDelivered = [this](const E2EReceived& received) {
                events.push_back("opened " +
                                 (received.control ? std::string("a control") : utf8Of(received.text)));
            };
        }
    };

    // Ada and Grace, after Grace's first message has reached Ada: Ada's device records Grace's.
    struct Talk {
        std::unique_ptr<TestDevice> ada;
        std::unique_ptr<TestDevice> grace;
    };
    Talk talking() {
        Talk talk{device("Ada", "lovelace"), device("Grace", "hopper")};
        EXPECT_TRUE(accepted(sent(*talk.grace, "Ada", "hello")));
        EXPECT_TRUE(eventually([&] { return talk.ada->link->hasDelivered("hello"); }));
        return talk;
    }

    LoopbackE2E::Device& relayed(TestDevice& device) {
        return *server.e2e().device(number(device.name), device.client().deviceID());
    }
    std::vector<std::string> acknowledged() const {
        std::vector<std::string> ids;
        for (const auto& ack : server.receivedOf<client::AckEncrypted>()) {
            ids.insert(ids.end(), ack.ids.begin(), ack.ids.end());
        }
        return ids;
    }
    bool wasAcknowledged(const std::string& id) const {
        const auto ids = acknowledged();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // Waits until the client has acknowledged a batch after the given count of acknowledgements.
    bool acknowledgedAfter(std::size_t count) {
        return eventually([&] { return server.receivedOf<client::AckEncrypted>().size() > count; });
    }
};

// A start the server made with its own identity under Grace's real device id, backed by a listing that
// names that identity: the retry the opening makes takes it, but only after the member was told.
TEST_F(HostileServerTest, AForgedStartWithALyingListingOpensOnlyAfterTheChangeIsTold) {
    auto [ada, grace] = talking();
    Told told;
    told.watch(*ada);

    ForgedDevice mallory(grace->client().deviceID());
    const LoopbackE2E::Device forgedKeys = mallory.published(number("Grace"), "Grace's laptop");
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        for (E2EDeviceKeys& listed : keys.devices) {
            if (listed.device == mallory.state.id) {
                listed.identity = forgedKeys.keys.identity;
                listed.signedPrekey = forgedKeys.keys.signedPrekey;
                listed.oneTimePrekey.reset();
            }
        }
    };
    server.send("Ada", server::EncryptedIM{.message = mallory.sealFor(relayed(*ada), {.text = "forged"},
                                                                      {.id = "forged-1",
                                                                       .from = "Grace",
                                                                       .fromNumber = number("Grace"),
                                                                       .to = "Ada",
                                                                       .toNumber = number("Ada")})});
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("forged"); }));
    EXPECT_EQ(told.events, (std::vector<std::string>{"Grace changed before a message", "opened forged"}));
}

TEST_F(HostileServerTest, ADeviceNobodyListedNeverSpeaksForABuddyAndAListedOneIsToldFirst) {
    auto [ada, grace] = talking();
    Told told;
    told.watch(*ada);
    const auto claim = [&](const std::string& id) {
        return ForgedDevice::Claim{
            .id = id, .from = "Grace", .fromNumber = number("Grace"), .to = "Ada", .toNumber = number("Ada")};
    };

    // Made by the server and named only in the message: it opens nothing, whatever identity it names.
    ForgedDevice unlisted("SERVER-MADE-1");
    server.send("Ada", server::EncryptedIM{.message = unlisted.sealFor(relayed(*ada), {.text = "unlisted"},
                                                                       claim("unlisted-1"))});
    ASSERT_TRUE(eventually([&] { return wasAcknowledged("unlisted-1"); }));
    EXPECT_FALSE(ada->link->hasDelivered("unlisted"));
    ASSERT_EQ(ada->link->failed.size(), 1u);
    EXPECT_EQ(ada->link->failed[0].id, "unlisted-1");
    EXPECT_TRUE(told.events.empty());

    // A new device on Grace's listing opens, after the member hears that Grace added it.
    ForgedDevice listed("GRACE-NEW-LAPTOP");
    server.e2e().devices.push_back(listed.published(number("Grace"), "Grace's new laptop"));
    server.send("Ada", server::EncryptedIM{.message = listed.sealFor(relayed(*ada), {.text = "new laptop"},
                                                                     claim("listed-1"))});
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("new laptop"); }));
    EXPECT_EQ(told.events, (std::vector<std::string>{"Grace added before a message", "opened new laptop"}));
}

TEST_F(HostileServerTest, AListingForAnotherMembersNumberIsNeitherSealedForNorTaken) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    auto mary = device("Mary", "somerville");
    const int64_t maryNumber = number("Mary");
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        if (keys.name == "Grace") {
            keys.number = maryNumber;
            keys.devices.clear();
            for (LoopbackE2E::Device* device : server.e2e().devicesOf(maryNumber)) {
                keys.devices.push_back({.device = device->keys.device,
                                        .name = device->keys.name,
                                        .identity = device->keys.identity,
                                        .signedPrekey = device->keys.signedPrekey});
            }
        }
    };
    const std::size_t sends = count<client::EncryptedIM>();
    const E2EClient::Sent refused = sent(*ada, "Grace", "for Grace only", number("Grace"));
    EXPECT_EQ(failure(refused), "Their keys didn't check out, so it wasn't sent.");
    // Whom the name leads to now, for the session to say beside the number the conversation is with.
    const auto* failed = std::get_if<E2EClient::Sent::Failed>(&refused.outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->nameLeadsTo, maryNumber);
    EXPECT_EQ(count<client::EncryptedIM>(), sends);
    EXPECT_EQ(ada->client().status(maryNumber), E2EStatus::unknown) << "nothing of the lie was cached";
    EXPECT_EQ(ada->client().status(number("Grace")), E2EStatus::unknown);
    const auto fetched = awaited<std::optional<E2EClient::AccountKeys>>(
        [&](auto done) { ada->client().fetchKeys("Grace", number("Grace"), done); });
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(*fetched);
    EXPECT_FALSE(mary->link->hasDelivered("for Grace only"));

    // The member's own listing is checked the same way.
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        if (keys.name == "Ada") {
            keys.number = maryNumber;
        }
    };
    const E2EClient::Sent again = sent(*ada, "Grace", "again", number("Grace"));
    EXPECT_EQ(failure(again), "Their keys didn't check out, so it wasn't sent.");
    failed = std::get_if<E2EClient::Sent::Failed>(&again.outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->nameLeadsTo, std::nullopt) << "the recipient's name still leads to her";
    EXPECT_EQ(count<client::EncryptedIM>(), sends);
}

TEST_F(HostileServerTest, AFailedKeyFetchInTheRetryLeavesTheMessageWithTheServer) {
    auto [ada, grace] = talking();
    // A new device of Grace's is on the listing; the first fetch of it meets an error.
    ForgedDevice laptop("GRACE-LAPTOP");
    server.e2e().devices.push_back(laptop.published(number("Grace"), "Grace's laptop"));
    server.e2e().kept.push_back({.account = number("Ada"),
                                 .device = ada->client().deviceID(),
                                 .message = laptop.sealFor(relayed(*ada), {.text = "from the laptop"},
                                                           {.id = "kept-1",
                                                            .from = "Grace",
                                                            .fromNumber = number("Grace"),
                                                            .to = "Ada",
                                                            .toNumber = number("Ada")})});
    // Settled first, so the acknowledgement counted next is this publication's batch.
    ASSERT_TRUE(eventually([&] { return wasAcknowledged(ada->link->delivered.back().id); }));
    server.e2e().answerNext<client::GetKeys>(server::Error{.message = "busy"});
    const std::size_t acks = server.receivedOf<client::AckEncrypted>().size();
    ada->client().publish("Velmorin for Linux", "linux", [](bool) {});
    ASSERT_TRUE(acknowledgedAfter(acks));
    EXPECT_FALSE(wasAcknowledged("kept-1"));
    EXPECT_TRUE(ada->link->failed.empty()) << "nothing claims it could not be opened";
    EXPECT_FALSE(ada->link->hasDelivered("from the laptop"));

    // Delivered again, it opens.
    ada->client().publish("Velmorin for Linux", "linux", [](bool) {});
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("from the laptop"); }));
    EXPECT_TRUE(eventually([&] { return wasAcknowledged("kept-1"); }));
}

TEST_F(HostileServerTest, OneUnansweredAcknowledgementHoldsBackNoLaterMessage) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    server.e2e().answerNext<client::AckEncrypted>(std::nullopt);
    for (const char* text : {"first", "second", "third"}) {
        ASSERT_TRUE(accepted(sent(*grace, "Ada", text)));
        ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered(text); })) << text;
    }
}

// Posing as another own device at first contact, the server hands a new device a history key: the
// grant comes from no device of the account's listing, so it is ignored; one from a listed device is
// taken, and which device gave it is known.
TEST_F(HostileServerTest, AHistoryKeyIsTakenOnlyFromAnOwnDeviceOnTheAccountsListing) {
    auto ada = device("Ada", "lovelace");
    auto ada2 = device("Ada", "lovelace");
    const auto grant = [&](const std::string& key) {
        return E2EPayload{.text = "",
                          .control = E2EControl{.historyKey = key, .forDevice = ada2->client().deviceID()}};
    };
    const auto fromAda = [&](const std::string& id) {
        return ForgedDevice::Claim{
            .id = id, .from = "Ada", .fromNumber = number("Ada"), .to = "Ada", .toNumber = number("Ada")};
    };
    const std::string planted = crypto::base64Encode(crypto::Bytes(32, 7));
    ForgedDevice impostor("SERVER-MADE-OWN");
    server.sendToNewest(
        server::EncryptedIM{.message = impostor.sealFor(relayed(*ada2), grant(planted), fromAda("grant-1"))});
    ASSERT_TRUE(eventually([&] { return wasAcknowledged("grant-1"); }));
    // Handed to it directly, the same grant is refused too.
    awaited<bool>([&](auto done) { ada2->client().apply(*grant(planted).control, [done] { done(true); }); });
    EXPECT_FALSE(awaited<bool>([&](auto done) { ada2->client().readsHistoryKey(done); }).value_or(true));
    EXPECT_FALSE(ada2->client().historyKeyFrom());

    // From a device the account lists, the key is taken.
    ForgedDevice tablet("ADA-TABLET");
    server.e2e().devices.push_back(tablet.published(number("Ada"), "Ada's tablet"));
    const std::string real = crypto::base64Encode(crypto::Bytes(32, 9));
    server.sendToNewest(
        server::EncryptedIM{.message = tablet.sealFor(relayed(*ada2), grant(real), fromAda("grant-2"))});
    ASSERT_TRUE(eventually([&] { return ada2->client().holdsHistoryKey(); }));
    EXPECT_EQ(ada2->client().historyKeyFrom(), "Ada's tablet");
}

} // namespace
} // namespace velmorin::testing
