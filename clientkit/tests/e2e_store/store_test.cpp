/*
 * Runs E2EStore over real files and a keyring that can fail, with a peer phone sealing the
 * messages the store opens. A change loads the device and the extras, runs a body on them, then
 * saves the extras first and the device last; opening a message follows the same path. Many tests
 * therefore compare the raw bytes of both files before and after a step, or count keyring lookups
 * to stop a change between two saves. Reading through the helpers is itself a change and rewrites
 * both files, so the order of snapshots and reads matters.
 */
#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/e2e/store/e2e_store.hpp"
#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/tests/e2e/e2e_conversation_fixture.hpp"
#include "clientkit/tests/e2e_store/vault_fixture.hpp"

#include <regex>

namespace velmorin::testing {
namespace {

using namespace e2etest;

// Seven days: 7 × 24 × 3,600 × 1,000 milliseconds.
constexpr int64_t weekMs = 604'800'000;

class StoreTest : public VaultTest {
protected:
    // Declared before the store, whose clock callback returns this value.
    E2EDate now = conversationStart;
    E2EStore bob{vault, 77, "Chat.Example", [this] { return now; }};
    Phone alice{42, "alice", E2EDevice::make("A1", conversationStart)};
    Directory directory;

    // Only Alice is published here. Bob has no device until his store's first change, so fromAlice
    // publishes his when it is needed.
    void SetUp() override { directory.publish(alice); }

    // Returns a copy of the stored device; changes to the copy do not reach the store. The first
    // call makes the device, and later calls rewrite both files, so take fileBytes() after this
    // and compare before calling it again.
    Phone bobsPhone() {
        return Phone{77, "bob", bob.change([](E2EDevice& device, E2EStore::Extras&) { return device; })};
    }

    // A message from Alice to Bob's stored device, sealed over a fresh directory lookup.
    E2EMessage fromAlice(const std::string& text, std::optional<E2EControl> control = std::nullopt) {
        // The order matters: Bob's stored device must be in the directory before the lookup, or
        // there would be no device of his to seal to.
        Phone phone = bobsPhone();
        directory.publish(phone);
        auto recipients = directory.fetch({77});
        const auto sent = transact(alice.state, [&](E2EDevice& state) {
            return state.seal(E2EPayload{.text = text, .control = control}, "bob", recipients).send;
        });
        return delivered(alice, phone, sent, phone.state.id);
    }

    // Though const, this goes through change(), so it makes a device if there is none, drops aged
    // history and rewrites both files.
    E2EStore::Extras extras() const {
        return bob.change([](E2EDevice&, E2EStore::Extras& extras) { return extras; });
    }
    // Both files must exist, as the reads are dereferenced unchecked; run a change first. The
    // bytes are the sealed ones, so equality means that no save took place, not just that the
    // content is the same.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> fileBytes() const {
        return {*PrivateFiles::read(vault.file(bob.name(), "device")),
                *PrivateFiles::read(vault.file(bob.name(), "history"))};
    }
};

TEST_F(StoreTest, TheFirstChangeMakesADeviceAndWritesBothFiles) {
    EXPECT_EQ(bob.name(), "77@chat.example");
    const auto id = bob.change([](E2EDevice& device, E2EStore::Extras& extras) {
        EXPECT_TRUE(extras.history.empty());
        return device.id;
    });
    // The device id is a UUID in capitals, 8-4-4-4-12 hex digits.
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << id;
    // The listing is sorted. The lock file is there because a change runs under the account's
    // lock.
    EXPECT_EQ(files(), (std::vector<std::filesystem::path>{
                           "77@chat.example.device", "77@chat.example.history", "77@chat.example.lock"}));
    // A second change must find the saved device and not make another.
    EXPECT_EQ(bobsPhone().state.id, id);
}

// Saving the same content gives different bytes each time. The tests below rely on this when they
// take unchanged bytes as proof that nothing was written.
TEST_F(StoreTest, AChangeThatAltersNothingStillRewritesBothFiles) {
    extras();
    const auto before = fileBytes();
    extras();
    const auto after = fileBytes();
    EXPECT_NE(before.first, after.first);
    EXPECT_NE(before.second, after.second);
}

// The limit itself is too old: ages 604,800,001 and 604,800,000 go, 604,799,999 and 0 stay, in the
// order they were added.
TEST_F(StoreTest, HistoryOlderThanSevenDaysIsDroppedAtTheNextChange) {
    const int64_t nowMs = now.unixMilliseconds();
    bob.change([&](E2EDevice&, E2EStore::Extras& extras) {
        for (const int64_t age : {weekMs + 1, weekMs, weekMs - 1, int64_t{0}}) {
            extras.history.push_back(E2EReceived{.id = std::to_string(age), .at = nowMs - age});
        }
        // The same four records wait for upload, to show that both lists are cut by the same rule.
        extras.pending = extras.history;
    });
    // This read is the next change, so it is the one that drops the old records.
    const auto kept = extras();
    ASSERT_EQ(kept.history.size(), 2u);
    EXPECT_EQ(kept.history[0].id, std::to_string(weekMs - 1));
    EXPECT_EQ(kept.history[1].id, "0");
    // Pending uploads age out with the history, or a server refusing them would let them grow for good.
    EXPECT_EQ(kept.pending, kept.history);
}

// The body alters both the device and the extras before it throws, so a save of either would show.
TEST_F(StoreTest, AFailingBodyWritesNothing) {
    const auto start = bobsPhone();
    const auto before = fileBytes();
    EXPECT_THROW(bob.change([](E2EDevice& device, E2EStore::Extras& extras) -> int {
        device.makeOneTimePrekeys(3, conversationStart);
        extras.fetchToken = "token";
        throw std::runtime_error("body failed");
    }),
                 std::runtime_error);
    // Compared before bobsPhone(), which would rewrite both files and make the bytes differ.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(bobsPhone().state, start.state);
}

// History is written even when empty, while the other keys appear only once set.
TEST_F(StoreTest, ExtrasKeepOnlyTheKeysThatAreSetAndStartOverWithoutHistory) {
    EXPECT_EQ(E2EStore::Extras{}.encoded(), R"({"history":[]})");
    // False and an empty list are set values too, and must come back as such after encoding and
    // decoding.
    const E2EStore::Extras full{.history = {E2EReceived{.id = "m", .at = 5}},
                                .fetchToken = "t",
                                .historyKey = crypto::Bytes{1, 2, 3},
                                .syncing = false,
                                .pending = std::vector<E2EReceived>{},
                                .historyReadThrough = 9};
    EXPECT_EQ(E2EStore::Extras::decoded(full.encoded()), full);
    // An unknown key is ignored, and the history key is held as base64: "AQID" gives the bytes 1,
    // 2, 3.
    EXPECT_EQ(E2EStore::Extras::decoded(R"({"history":[],"other":1,"historyKey":"AQID"})").historyKey,
              (crypto::Bytes{1, 2, 3}));

    // Saved through the vault, so it opens properly and only its content is short of a history.
    // The extras then start over as a whole, and the token that was there is dropped too.
    vault.save(bytesOf(R"({"fetchToken":"kept?"})"), bob.name(), "history");
    EXPECT_EQ(extras(), E2EStore::Extras{});
}

TEST_F(StoreTest, OpensAMessageOnceAndKeepsItWithItsProof) {
    // With syncing on, the opened message must end up in the pending uploads as well as in the
    // history.
    bob.change([](E2EDevice&, E2EStore::Extras& extras) { extras.syncing = true; });
    const E2EMessage message = fromAlice("hello bob");
    const E2EReceived record = bob.open(message, 77, fromIdentityOf(message));
    EXPECT_EQ(record.text, "hello bob");
    EXPECT_FALSE(record.mine);
    EXPECT_EQ(record.with, "alice");
    EXPECT_EQ(record.withNumber, 42);
    ASSERT_TRUE(record.proof);
    EXPECT_EQ(record.proof->stamp, "stamp");
    EXPECT_EQ(record.proof->commitment, message.commitment);

    // Taken after the first opening. The second must return the stored record and leave the device
    // equal to this; the decoded state is compared because reading it rewrites the files.
    const auto device = bobsPhone().state;
    EXPECT_EQ(bob.open(message, 77, fromIdentityOf(message)), record);
    EXPECT_EQ(bobsPhone().state, device) << "a redelivery is not opened again";
    const auto kept = extras();
    EXPECT_EQ(kept.history, std::vector{record});
    EXPECT_EQ(kept.pending, std::vector{record});
}

TEST_F(StoreTest, TheMembersOwnMessageIsMineWithTheRecipientAndNoProof) {
    // Bob's store as the second device of Alice's account: Alice's A1 seals to it.
    E2EStore second{vault, 42, "chat.example", [this] { return now; }};
    // This change makes the second device, which must be published before Alice's A1 can seal to
    // it.
    Phone phone{42, "alice", second.change([](E2EDevice& device, E2EStore::Extras&) { return device; })};
    directory.publish(phone);
    auto recipients = directory.fetch({42});
    const auto sent = transact(alice.state, [&](E2EDevice& state) {
        return state.seal(E2EPayload{.text = "to bob"}, "bob", recipients).send;
    });
    E2EMessage message = delivered(alice, phone, sent, phone.state.id);
    // The message was delivered to account 42, so it is addressed to Bob by hand here. The seal
    // call gave his name but no number, so the 77 in the record can only come from these fields.
    message.to = "bob";
    message.toNumber = 77;
    const auto record = second.open(message, 42, fromIdentityOf(message));
    EXPECT_TRUE(record.mine);
    EXPECT_EQ(record.with, "bob");
    EXPECT_EQ(record.withNumber, 77);
    EXPECT_FALSE(record.proof);

    // A control between the member's own devices is handed back, never kept.
    recipients = directory.fetch({42});
    const auto control = transact(alice.state, [&](E2EDevice& state) {
        return state.seal(E2EPayload{.control = E2EControl{.wantsHistoryKey = "A1"}}, "alice", recipients)
            .send;
    });
    // No sender identity is passed: a control from the member's own account opens without one.
    const auto request = second.open(delivered(alice, phone, control, phone.state.id), 42, std::nullopt);
    ASSERT_TRUE(request.control);
    EXPECT_EQ(request.control->wantsHistoryKey, "A1");
    // Only the text message is in the history; the control left no record.
    const auto history = second.change([](E2EDevice&, E2EStore::Extras& extras) { return extras.history; });
    EXPECT_EQ(history, std::vector{record});
}

TEST_F(StoreTest, AControlFromAnotherMemberIsRefusedAndChangesNothing) {
    const E2EMessage message = fromAlice("", E2EControl{});
    // Taken after fromAlice, which itself changes Bob's store.
    const auto before = fileBytes();
    try {
        bob.open(message, 77, fromIdentityOf(message));
        FAIL() << "a control from another member was accepted";
    } catch (const E2EFailure& failure) {
        EXPECT_EQ(failure.error(), E2EError::badEnvelope);
    }
    // Neither the history nor the advanced device may be saved for a refused message.
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(StoreTest, ALockedKeyringFailsTheChangeWithoutRunningTheBodyOrTouchingAnything) {
    // Makes the device, its files and the key first, so that there is something to leave
    // untouched.
    extras();
    const auto before = fileBytes();
    // Read from the inner keyring, which does not count lookups or refuse.
    const auto key = keychain.items->findBinary(vault.service(), bob.name());
    keychain.locked = true;
    bool ran = false;
    EXPECT_THROW(bob.change([&](E2EDevice&, E2EStore::Extras&) { ran = true; }), KeychainUnavailable);
    keychain.locked = false;
    EXPECT_FALSE(ran);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(keychain.items->findBinary(vault.service(), bob.name()), key);
}

// A file that is there but does not open (sealed under another key) or whose device document does not
// decode is kept aside, byte for byte, and reported before a new device replaces it; a keyring that
// cannot be read moves and makes nothing.
TEST_F(StoreTest, AFileThatDoesNotOpenIsKeptAsideAndReportedBeforeANewDeviceIsMade) {
    const std::string firstID = bobsPhone().state.id;
    const auto [device, history] = fileBytes();
    std::vector<std::pair<std::string, std::filesystem::path>> reported;
    // The copy works on the same vault and account, so it meets the same files as bob.
    E2EStore store = bob;
    store.reportSetAside([&](std::string_view kind, const std::filesystem::path& kept) {
        reported.emplace_back(std::string(kind), kept);
    });
    const auto idOf = [&] {
        return store.change([](E2EDevice& state, E2EStore::Extras&) { return state.id; });
    };

    // The new key has the right length, 32 bytes, so the files fail to open because the key
    // differs and not because it is malformed.
    keychain.items->storeBinary(vault.service(), bob.name(), std::vector<uint8_t>(32, 0x5a));
    keychain.locked = true;
    EXPECT_THROW(idOf(), KeychainUnavailable);
    keychain.locked = false;
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(fileBytes(), (std::pair{device, history}))
        << "nothing moved or written while the keyring was locked";

    const std::string secondID = idOf();
    EXPECT_NE(secondID, firstID);
    // Both files were sealed under the old key, so both are set aside, the device first.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].first, "device");
    EXPECT_EQ(reported[1].first, "history");
    EXPECT_EQ(PrivateFiles::read(reported[0].second), device);
    EXPECT_EQ(PrivateFiles::read(reported[1].second), history);
    EXPECT_TRUE(reported[0].second.filename().string().starts_with("77@chat.example.device.damaged-"));

    // A device document that opens but does not decode is kept aside the same way.
    vault.save(bytesOf("{\"not\":\"a device\"}"), bob.name(), "device");
    reported.clear();
    EXPECT_NE(idOf(), secondID);
    // Only the device this time: the change before this one saved the history under the present
    // key, so it still opens.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, "device");
    EXPECT_EQ(vault.load(bob.name(), "device").has_value(), true);
    EXPECT_EQ(files().size(), 6u) << "two files, the lock and three kept aside";
}

TEST_F(StoreTest, AnExtrasSaveThatFailsLeavesTheDeviceUnsaved) {
    const E2EMessage message = fromAlice("kept or unread, never lost");
    const auto before = fileBytes();
    // The third lookup is the one that locks: two for the loads, then one for the extras save,
    // which comes before the device save.
    keychain.lookupsLeft = 2; // both loads succeed, the extras save does not
    EXPECT_THROW(bob.open(message, 77, fromIdentityOf(message)), KeychainUnavailable);
    // Clearing the flag is enough, since the counter has already gone below zero and no longer
    // acts.
    keychain.locked = false;
    EXPECT_EQ(fileBytes(), before);
    // Unacknowledged, the message comes again and opens with the ratchet as it was.
    EXPECT_EQ(bob.open(message, 77, fromIdentityOf(message)).text, "kept or unread, never lost");
}

// Saving the extras first is what makes this work. Were the device saved first, a failure between
// the two would leave a ratchet that had moved past a message recorded nowhere.
TEST_F(StoreTest, ADeviceSaveThatFailsAfterTheExtrasStillHasTheMessageKept) {
    const E2EMessage message = fromAlice("recorded first");
    // One lookup more than in the test above: two loads and the extras save pass, and the fourth
    // lookup, for the device, fails.
    keychain.lookupsLeft = 3; // the extras are saved, the device is not
    EXPECT_THROW(bob.open(message, 77, fromIdentityOf(message)), KeychainUnavailable);
    keychain.locked = false;
    // The record is already in the saved history, so the message counts as a redelivery and still
    // gives its text.
    EXPECT_EQ(bob.open(message, 77, fromIdentityOf(message)).text, "recorded first");
}

} // namespace
} // namespace velmorin::testing
