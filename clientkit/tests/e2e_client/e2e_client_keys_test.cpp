// Publishing, the key cache and what it answers: status and safety numbers.
#include "clientkit/tests/e2e_client/e2e_client_fixture.hpp"

namespace velmorin::testing {
namespace {

using KeysTest = E2EClientTest;

// Runs a store transaction that changes nothing and hands the extras back. The lambda returns by
// value, so the caller holds a copy and can compare an earlier token with a later one.
E2EStore::Extras keysExtrasOf(const E2EClient& client) {
    return client.store().change([](E2EDevice&, E2EStore::Extras& extras) { return extras; });
}

// Relies on device() having published already: the first PublishKeys is read straight after it,
// with no wait. The scripted replies then set how many one-time prekeys the server claims to hold,
// which decides whether a second publication follows.
TEST_F(KeysTest, PublishesEveryKeyKeepsTheTokenAndRefillsOnlyBelowTwenty) {
    auto ada = device("Ada", "lovelace");
    const auto first = server.receivedOf<client::PublishKeys>().back().keys;
    EXPECT_EQ(first.oneTimePrekeys->size(), 50u);
    EXPECT_EQ(first.name, "Velmorin for Linux");
    EXPECT_EQ(first.platform, "linux");
    const auto token = keysExtrasOf(ada->client()).fetchToken;
    EXPECT_TRUE(token.has_value());

    struct Case {
        int64_t held;
        bool refills;
    };
    // The two rows sit on either side of the limit: 19 held prekeys bring a refill, 20 do not.
    for (const Case& row : {Case{19, true}, Case{20, false}}) {
        // Taken afresh for each row, because it doubles as an index: with 1 publication so far,
        // the full one lands at [1] and its refill at [2].
        const std::size_t before = count<client::PublishKeys>();
        // Without a token the kept one stays.
        server.e2e().answerNext<client::PublishKeys>(
            server::KeysPublished{.device = ada->client().deviceID(), .oneTimePrekeys = row.held});
        // awaited gives an optional, so this fails both on a refusal and when done was never
        // called.
        EXPECT_EQ(
            awaited<bool>([&](auto done) { ada->client().publish("Velmorin for Linux", "linux", done); }),
            true);
        if (row.refills) {
            // The refill is a message of its own and may still be on its way when done has run,
            // hence the wait for two more publications.
            ASSERT_TRUE(eventually([&] { return count<client::PublishKeys>() == before + 2; }));
            const auto full = server.receivedOf<client::PublishKeys>()[before].keys;
            const auto refill = server.receivedOf<client::PublishKeys>()[before + 1].keys;
            ASSERT_EQ(refill.oneTimePrekeys->size(), 50u);
            // The same prekey; its hybrid signature is drawn afresh each time.
            EXPECT_EQ(refill.signedPrekey.id, full.signedPrekey.id);
            EXPECT_EQ(refill.signedPrekey.key, full.signedPrekey.key);
            // No id from the full publication may come back in the refill, so all 50 are compared
            // with all 50 before.
            for (const E2EPrekey& prekey : *refill.oneTimePrekeys) {
                EXPECT_TRUE(std::none_of(full.oneTimePrekeys->begin(), full.oneTimePrekeys->end(),
                                         [&](const E2EPrekey& old) { return old.id == prekey.id; }));
            }
        } else {
            // An absence can't be waited for, so the event loop runs a little longer to let an
            // unwanted refill show up before the count.
            QTest::qWait(100);
            EXPECT_EQ(count<client::PublishKeys>(), before + 1);
        }
        EXPECT_EQ(keysExtrasOf(ada->client()).fetchToken, token);
    }

    // Refused: false, no refill, the token untouched.
    const std::size_t before = count<client::PublishKeys>();
    server.e2e().answerNext<client::PublishKeys>(
        server::Error{.message = "no", .code = ErrorCode::badRequest});
    // An empty optional is not equal to false either, so this tells a refusal from no answer at
    // all.
    EXPECT_EQ(awaited<bool>([&](auto done) { ada->client().publish("Velmorin for Linux", "linux", done); }),
              false);
    QTest::qWait(100);
    EXPECT_EQ(count<client::PublishKeys>(), before + 1);
    EXPECT_EQ(keysExtrasOf(ada->client()).fetchToken, token);
}

TEST_F(KeysTest, TheCacheAnswersUntilStaleAndTellsOwnAndOtherDeviceChangesApart) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    const int64_t graceNumber = number("Grace");
    E2EClient& client = ada->client();
    // Before a lookup the answer is unknown, not plain: having no list is kept apart from having
    // an empty one.
    EXPECT_EQ(client.status(graceNumber), E2EStatus::unknown);
    EXPECT_EQ(client.safetyNumber(graceNumber), std::nullopt);

    std::vector<std::pair<std::string, E2EDevice::Change::Kind>> others;
    std::vector<std::string> ownAdded;
    // The callbacks fill separate vectors, so a change reported through the wrong one fails the
    // exact comparisons below.
    client.onDevicesChanged = [&](const std::string& name, const E2EDevice::Change& change) {
        others.emplace_back(name, change.kind);
    };
    client.onOwnDeviceAdded = [&](const std::string& device, const std::string&) {
        ownAdded.push_back(device);
    };

    // The first look at an account reports nothing.
    ASSERT_TRUE(awaited<std::optional<E2EClient::AccountKeys>>([&](auto done) {
                    client.fetchKeys("grace", done);
                })->has_value());
    ASSERT_TRUE(awaited<std::optional<E2EClient::AccountKeys>>([&](auto done) {
                    client.fetchKeys("Ada", done);
                })->has_value());
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(client.status(graceNumber), E2EStatus::encrypted);

    // Both ends compute the same number.
    ASSERT_TRUE(awaited<std::optional<E2EClient::AccountKeys>>([&](auto done) {
                    grace->client().fetchKeys("Ada", done);
                })->has_value());
    ASSERT_TRUE(awaited<std::optional<E2EClient::AccountKeys>>([&](auto done) {
                    grace->client().fetchKeys("Grace", done);
                })->has_value());
    const auto safety = client.safetyNumber(graceNumber);
    ASSERT_TRUE(safety.has_value());
    EXPECT_EQ(safety->size(), 71u);
    // Both sides are optionals, and this one is known to hold a value, so a missing number at
    // Grace's end fails too.
    EXPECT_EQ(grace->client().safetyNumber(number("Ada")), safety);

    // A second device of Ada's and one of Grace's: the relay's e2eDevicesChanged, through the session's
    // dispatch, marks both accounts stale; each account's change then goes its own way.
    auto ada2 = device("Ada", "lovelace");
    auto grace2 = device("Grace", "hopper");
    // Without this wait the send could go out on the old lists, before the notice has arrived.
    ASSERT_TRUE(eventually([&] { return client.status(graceNumber) == E2EStatus::unknown; }));
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "hi", graceNumber)));
    EXPECT_EQ(others, (std::vector<std::pair<std::string, E2EDevice::Change::Kind>>{
                          {"Grace", E2EDevice::Change::Kind::added}}));
    // Exactly one entry also shows that the first look at Ada's own account reported nothing.
    EXPECT_EQ(ownAdded, std::vector<std::string>{ada2->client().deviceID()});
    EXPECT_EQ(client.status(graceNumber), E2EStatus::encrypted);
    EXPECT_NE(client.safetyNumber(graceNumber), safety);
    // Two envelopes for Grace's devices and one for Ada's second device; the sending device gets
    // none.
    EXPECT_EQ(server.receivedOf<client::EncryptedIM>().back().message.envelopes.size(), 3u);

    // Fresh and cached, the next message asks nothing.
    const std::size_t lookups = count<client::GetKeys>();
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "again", graceNumber)));
    EXPECT_EQ(count<client::GetKeys>(), lookups);

    // An account with no encryption device is cached as such.
    server.addAccount("Mary", "somerville");
    const auto mary =
        awaited<std::optional<E2EClient::AccountKeys>>([&](auto done) { client.fetchKeys("Mary", done); });
    // The outer optional is empty if done never ran, the inner one if the lookup failed. An
    // account without devices is neither: it succeeds with an empty list.
    ASSERT_TRUE(mary && *mary);
    EXPECT_TRUE((*mary)->devices.empty());
    EXPECT_EQ(client.status((*mary)->number), E2EStatus::plain);
    EXPECT_EQ(client.safetyNumber((*mary)->number), std::nullopt);

    // Other keys under the id of a known own device read as a device added.
    const std::string graceIdentity = server.e2e().devicesOf(graceNumber).front()->keys.identity;
    // Only the identity of Ada's second device is swapped, for a well-formed one, so the id stays
    // known while the key behind it differs.
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        for (E2EDeviceKeys& listed : keys.devices) {
            if (listed.device == ada2->client().deviceID()) {
                listed.identity = graceIdentity;
            }
        }
    };
    ASSERT_TRUE(awaited<std::optional<E2EClient::AccountKeys>>([&](auto done) {
                    client.fetchKeys("Ada", done);
                })->has_value());
    // The same id twice: once from the real sign-on, once from the swapped identity.
    EXPECT_EQ(ownAdded, (std::vector<std::string>{ada2->client().deviceID(), ada2->client().deviceID()}));
}

// Calls make directly, without device(), so that the account number and the spelling of the host
// are under the test's control.
TEST_F(KeysTest, TheStoreIsNamedWithTheHostInLowerCaseAndTheHostKeptAsGiven) {
    TestDevice ada;
    auto made = awaited<E2EClient::Made>([&](auto done) {
        E2EClient::make({.account = 7,
                         .host = "Chat.Example.ORG",
                         .vault = ada.vault(),
                         .claim = {.typed = "ada@chat.example.org"},
                         .ask = {}},
                        done);
    });
    ASSERT_TRUE(made && std::holds_alternative<std::shared_ptr<E2EClient>>(*made));
    const auto& client = std::get<std::shared_ptr<E2EClient>>(*made);
    EXPECT_EQ(client->store().name(), "7@chat.example.org");
    EXPECT_EQ(client->host(), "Chat.Example.ORG");
    // An upper-case UUID without braces.
    EXPECT_EQ(client->deviceID().size(), 36u);
    // Upper-casing must change nothing, so a single lower-case hex digit fails.
    EXPECT_EQ(client->deviceID(), QString::fromStdString(client->deviceID()).toUpper().toStdString());

    // A locked keyring is not "no device": creation fails and writes nothing.
    TestDevice locked;
    // Locked before make runs, so creation meets the locked keyring from the start.
    locked.keychain->locked = true;
    auto refused = awaited<E2EClient::Made>([&](auto done) {
        E2EClient::make(
            {.account = 7, .host = "h", .vault = locked.vault(), .claim = {.typed = "ada@h"}, .ask = {}},
            done);
    });
    // The string alternative of Made is the failure; the other one tested here holds the client.
    ASSERT_TRUE(refused && std::holds_alternative<std::string>(*refused));
    locked.keychain->locked = false;
    // The path follows from the store's name, here account 7 at host h.
    EXPECT_FALSE(std::filesystem::exists(locked.vault().file("7@h", "device")));
}

} // namespace
} // namespace velmorin::testing
