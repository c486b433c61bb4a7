// Three devices on two accounts: Alice (42) on A1 and A2, Bob (77) on B1. Starts, turns, own-device copies,
// repeated starts, a one-time prekey used twice, and hostile deliveries that must change nothing.
#include "clientkit/tests/e2e/e2e_conversation_fixture.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/random/secure_random.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin {
namespace {

using namespace e2etest;
using Change = E2EDevice::Change;

class E2EConversation : public ::testing::Test {
protected:
    Phone a1{42, "alice", E2EDevice::make("A1", conversationStart)};
    Phone a2{42, "alice", E2EDevice::make("A2", conversationStart)};
    Phone b1{77, "bob", E2EDevice::make("B1", conversationStart)};
    Directory directory;

    void SetUp() override {
        for (const Phone* phone : {&a1, &a2, &b1}) {
            directory.publish(*phone);
        }
    }

    // Seals from `from` to every device of the given accounts.
    E2ESend send(Phone& from, std::string text, std::string to, std::initializer_list<int64_t> accounts) {
        auto recipients = directory.fetch(accounts);
        return transact(from.state, [&](E2EDevice& state) {
            return state.seal(E2EPayload{.text = std::move(text)}, to, recipients).send;
        });
    }

    std::string receive(Phone& phone, const E2EMessage& message) {
        return transact(phone.state, [&](E2EDevice& state) {
            return utf8Of(state.open(message, fromIdentityOf(message)).payload.text);
        });
    }

    // The delivery must fail with `error` and leave the receiving state as it was. It runs on the state
    // itself, not on a copy that a failure throws away, so a change made before the failure shows.
    ::testing::AssertionResult refused(Phone& phone, const E2EMessage& message, E2EError error,
                                       std::optional<crypto::Bytes> senderIdentity = std::nullopt) {
        const E2EDevice before = phone.state;
        auto result = throwsE2E(error, [&] {
            phone.state.open(message, senderIdentity ? senderIdentity : fromIdentityOf(message));
        });
        if (result && !(phone.state == before)) {
            return ::testing::AssertionFailure() << "the state changed";
        }
        return result;
    }
};

TEST_F(E2EConversation, TurnsBetweenAllThreeDevices) {
    const E2ESend first = send(a1, "hi bob", "bob", {77, 42});
    ASSERT_EQ(first.envelopes.size(), 2u) << "one for Bob, one for Alice's other device, none for A1";
    EXPECT_EQ(receive(b1, delivered(a1, b1, first, "B1")), "hi bob");
    EXPECT_EQ(receive(a2, delivered(a1, b1, first, "A2")), "hi bob");

    const E2ESend reply = send(b1, "hi alice", "alice", {42});
    ASSERT_EQ(reply.envelopes.size(), 2u);
    const E2EMessage toA1 = delivered(b1, a1, reply, "A1");
    const E2EMessage toA2 = delivered(b1, a2, reply, "A2");
    EXPECT_EQ(receive(a1, toA1), "hi alice");
    EXPECT_EQ(receive(a2, toA2), "hi alice");
    EXPECT_TRUE(refused(a1, toA1, E2EError::cannotDecrypt)) << "a repeated envelope";

    // A run of messages arriving out of order, across a turn.
    std::vector<E2EMessage> run;
    for (int i = 0; i < 4; ++i) {
        run.push_back(delivered(a1, b1, send(a1, "n" + std::to_string(i), "bob", {77}), "B1"));
    }
    for (int i : {2, 0, 3, 1}) {
        EXPECT_EQ(receive(b1, run[i]), "n" + std::to_string(i));
    }
    EXPECT_EQ(receive(a1, delivered(b1, a1, send(b1, "back", "alice", {42}), "A1")), "back");
    EXPECT_TRUE(b1.state.hasSession(42, "A1"));
    EXPECT_TRUE(b1.state.hasSession(42, "A2"));
    EXPECT_FALSE(b1.state.hasSession(42, "A3"));
}

TEST_F(E2EConversation, RepeatedStartContinuesTheSession) {
    const E2EMessage one = delivered(a1, b1, send(a1, "one", "bob", {77}), "B1");
    const E2EMessage two = delivered(a1, b1, send(a1, "two", "bob", {77}), "B1");
    ASSERT_TRUE(E2EEnvelopeData::parse(*crypto::base64Decode(two.envelope)).start) << "still unanswered";
    EXPECT_EQ(receive(b1, one), "one");
    const std::size_t prekeysLeft = b1.state.oneTimePrekeys.size();
    EXPECT_EQ(prekeysLeft, 49u) << "the used one-time prekey is gone";
    // Answering the start again would need the one-time prekey that is gone.
    EXPECT_EQ(receive(b1, two), "two");
    EXPECT_EQ(b1.state.peers.at("42/A1").session->recvN, 2u);
}

TEST_F(E2EConversation, OneTimePrekeyUsedTwice) {
    const auto recipients = directory.fetch({77});
    E2EDevice twin = a1.state;
    const E2ESend first =
        transact(a1.state, [&](E2EDevice& s) { return s.seal({.text = "a"}, "bob", recipients).send; });
    const E2ESend second =
        transact(twin, [&](E2EDevice& s) { return s.seal({.text = "b"}, "bob", recipients).send; });
    EXPECT_EQ(receive(b1, delivered(a1, b1, first, "B1")), "a");
    EXPECT_TRUE(refused(b1, delivered(a1, b1, second, "B1"), E2EError::unknownPrekey));
}

TEST_F(E2EConversation, HostileDeliveriesChangeNothing) {
    EXPECT_EQ(receive(b1, delivered(a1, b1, send(a1, "established", "bob", {77}), "B1")), "established");
    const E2EMessage good = delivered(a1, b1, send(a1, "next", "bob", {77}), "B1");
    const E2EMessage otherStart = delivered(a2, b1, send(a2, "from a2", "bob", {77}), "B1");

    // Mallory controls the service: she can start sessions in A1's name, but only with her own identity.
    Phone mallory{42, "alice", E2EDevice::make("A1", conversationStart)};
    auto bobKeys = directory.fetch({77});
    const E2ESend forged = transact(
        mallory.state, [&](E2EDevice& s) { return s.seal({.text = "forged"}, "bob", bobKeys).send; });
    const E2EMessage forgedStart = delivered(mallory, b1, forged, "B1");

    auto with = [&](E2EMessage message, auto change) {
        change(message);
        return message;
    };
    // Flips one bit of the decoded bytes; a negative position counts from the end.
    auto flipped = [](const std::string& text, std::ptrdiff_t at) {
        crypto::Bytes bytes = *crypto::base64Decode(text);
        bytes[at >= 0 ? at : static_cast<std::ptrdiff_t>(bytes.size()) + at] ^= 1;
        return crypto::base64Encode(bytes);
    };
    // The same envelope as if it continued a later chain.
    auto withoutStart = [](const std::string& text) {
        E2EEnvelopeData envelope = E2EEnvelopeData::parse(*crypto::base64Decode(text));
        envelope.kem = envelope.start->signedCiphertext;
        envelope.start.reset();
        crypto::Bytes data = envelope.header();
        data.insert(data.end(), envelope.sealed.begin(), envelope.sealed.end());
        return crypto::base64Encode(data);
    };
    struct Case {
        const char* name;
        E2EMessage message;
        E2EError error;
    };
    const std::vector<Case> cases{
        {"envelope not base64", with(good, [](E2EMessage& m) { m.envelope = "*"; }), E2EError::badEnvelope},
        {"body not base64", with(good, [](E2EMessage& m) { m.body = "*"; }), E2EError::badEnvelope},
        {"commitment not base64", with(good, [](E2EMessage& m) { m.commitment = "*"; }),
         E2EError::badEnvelope},
        {"envelope cut short", with(good, [](E2EMessage& m) { m.envelope = m.envelope.substr(0, 400); }),
         E2EError::badEnvelope},
        {"envelope header damaged",
         with(good, [&](E2EMessage& m) { m.envelope = flipped(m.envelope, 3000); }), E2EError::cannotDecrypt},
        {"sealed content key damaged",
         with(good, [&](E2EMessage& m) { m.envelope = flipped(m.envelope, -1); }), E2EError::cannotDecrypt},
        {"body damaged", with(good, [&](E2EMessage& m) { m.body = flipped(utf8Of(m.body), 5); }),
         E2EError::cannotDecrypt},
        {"commitment of another message",
         with(good, [&](E2EMessage& m) { m.commitment = otherStart.commitment; }), E2EError::badCommitment},
        {"body of another message", with(good, [&](E2EMessage& m) { m.body = otherStart.body; }),
         E2EError::cannotDecrypt},
        {"another device's envelope", with(good, [&](E2EMessage& m) { m.envelope = otherStart.envelope; }),
         E2EError::badSignature},
        {"a stranger in place of A1", forgedStart, E2EError::badSignature},
        // Alice's account is known here, so a device of hers that no listing named opens nothing, whatever
        // identity the service names for it.
        {"sender renamed to an unknown device", with(good, [](E2EMessage& m) { m.fromDevice = "A9"; }),
         E2EError::noSession},
        {"no start from a device without a session",
         with(good,
              [&](E2EMessage& m) {
                  m.envelope = withoutStart(m.envelope);
                  m.fromDevice = "A9";
              }),
         E2EError::noSession},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(refused(b1, c.message, c.error)) << c.name;
    }
    EXPECT_EQ(receive(b1, good), "next") << "nothing above disturbed the session";
}

// The service names a sender's identity on every message; once a device is recorded, that claim must not
// replace the recorded identity, or the service could take over the conversation silently.
TEST_F(E2EConversation, RecordedIdentityWinsOverTheServicesClaim) {
    EXPECT_EQ(receive(b1, delivered(a1, b1, send(a1, "hello", "bob", {77}), "B1")), "hello");
    const crypto::Bytes pinned = b1.state.peers.at("42/A1").identity;

    Phone mallory{42, "alice", E2EDevice::make("A1", conversationStart)};
    auto keys = directory.fetch({77});
    const E2EMessage takeover = delivered(
        mallory, b1,
        transact(mallory.state, [&](E2EDevice& s) { return s.seal({.text = "it's me"}, "bob", keys).send; }),
        "B1");
    EXPECT_TRUE(refused(b1, takeover, E2EError::badSignature, mallory.state.identityPublic()));
    EXPECT_EQ(b1.state.peers.at("42/A1").identity, pinned);

    // Sending: a listed identity that differs from the recorded one is refused, not adopted.
    Directory forgedDirectory;
    forgedDirectory.publish(mallory);
    auto forgedKeys = forgedDirectory.fetch({42});
    const E2EDevice before = b1.state;
    EXPECT_TRUE(throwsE2E(E2EError::badKey, [&] { b1.state.seal({.text = "x"}, "alice", forgedKeys); }));
    EXPECT_EQ(b1.state, before);

    // Only `update` replaces an identity, and the member is told.
    const auto changes = b1.state.update(42, forgedDirectory.list(42));
    EXPECT_EQ(changes,
              (std::vector<Change>{{Change::Kind::changed, 42, "A1", forgedDirectory.list(42)[0].name}}));
    EXPECT_FALSE(b1.state.hasSession(42, "A1"));
    const E2ESend toMallory =
        transact(b1.state, [&](E2EDevice& s) { return s.seal({.text = "x"}, "alice", forgedKeys).send; });
    EXPECT_TRUE(E2EEnvelopeData::parse(*crypto::base64Decode(toMallory.envelopes[0].data)).start)
        << "a new session starts with the new identity";
}

// Only the first contact with an account takes the identity the service names; after that a device new
// to this one opens nothing until a fetched listing names it, and that listing tells the member.
TEST_F(E2EConversation, ANewDeviceOfAKnownAccountOpensOnlyOnceListed) {
    Phone a3{42, "alice", E2EDevice::make("A3", conversationStart)};
    directory.publish(a3);
    const E2EMessage fromA3 = delivered(a3, b1, send(a3, "from the new laptop", "bob", {77}), "B1");
    EXPECT_EQ(receive(b1, delivered(a1, b1, send(a1, "hello", "bob", {77}), "B1")), "hello")
        << "the first contact";

    EXPECT_TRUE(refused(b1, fromA3, E2EError::noSession));
    EXPECT_EQ(b1.state.update(42, directory.list(42)).size(), 2u) << "A2 and A3 added, after the first look";
    EXPECT_EQ(receive(b1, fromA3), "from the new laptop");

    // An account looked at while it had no device counts as known too.
    Phone c1{99, "carol", E2EDevice::make("C1", conversationStart)};
    b1.state.update(99, {});
    directory.publish(c1);
    const E2EMessage fromCarol = delivered(c1, b1, send(c1, "hi", "bob", {77}), "B1");
    EXPECT_TRUE(refused(b1, fromCarol, E2EError::noSession));
    const auto listed = b1.state.update(99, directory.list(99));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, Change::Kind::added);
    EXPECT_EQ(receive(b1, fromCarol), "hi");
}

TEST_F(E2EConversation, FirstContactNeedsAnIdentity) {
    const E2EMessage first = delivered(a1, b1, send(a1, "hi", "bob", {77}), "B1");
    E2EMessage anonymous = first;
    anonymous.fromIdentity.reset();
    EXPECT_TRUE(refused(b1, anonymous, E2EError::noSession));
    // Without a start there is nothing to answer either.
    const E2EDevice before = b1.state;
    E2EDevice direct = b1.state;
    E2EMessage badBody = first;
    badBody.commitment = crypto::base64Encode(crypto::randomBytes(32));
    EXPECT_TRUE(throwsE2E(E2EError::badCommitment, [&] { direct.open(badBody, fromIdentityOf(badBody)); }));
    EXPECT_EQ(direct.peers, before.peers) << "a body that fails its commitment stores no record";
}

TEST_F(E2EConversation, UpdateReportsChanges) {
    E2EDevice& state = b1.state;
    EXPECT_TRUE(state.update(42, directory.list(42)).empty()) << "nothing is reported on a first look";
    EXPECT_EQ(state.devices(42).size(), 2u);
    EXPECT_TRUE(state.looked->contains(42));

    Phone a3{42, "alice", E2EDevice::make("A3", conversationStart)};
    directory.publish(a3);
    auto listed = directory.list(42);
    listed[0].name = "renamed";
    const auto added = state.update(42, listed);
    EXPECT_EQ(added, (std::vector<Change>{{Change::Kind::added, 42, "A3", listed[2].name}}));
    EXPECT_EQ(state.devices(42)[0].name, directory.list(42)[0].name) << "a new name alone changes nothing";
    // This device's own entry never becomes a record; an entry whose identity is not base64 is skipped.
    auto withSelf = directory.list(42);
    withSelf.push_back(directory.list(77)[0]);
    withSelf[1].identity = "***";
    EXPECT_TRUE(state.update(42, withSelf).empty());
    EXPECT_FALSE(state.peers.contains("42/B1"));
    EXPECT_TRUE(state.peers.contains("42/A2"));

    std::vector<std::string> order;
    for (const auto& peer : state.devices(42)) {
        order.push_back(peer.device);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2", "A3"}));
    const auto removed = state.update(42, {});
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0].kind, Change::Kind::removed);
    EXPECT_TRUE(state.devices(42).empty());
}

TEST_F(E2EConversation, SealingForThisDeviceOnlyAndSafetyNumbers) {
    const auto own = transact(a1.state, [&](E2EDevice& s) {
        return s.seal({.text = "x"}, "alice", {{42, directory.list(42)[0]}});
    });
    EXPECT_TRUE(own.send.envelopes.empty());
    EXPECT_FALSE(own.send.body.empty());
    EXPECT_FALSE(own.send.commitment.empty());

    b1.state.update(42, directory.list(42));
    a1.state.update(77, directory.list(77));
    const std::vector<crypto::Bytes> alices{a1.state.identityPublic(), a2.state.identityPublic()};
    const std::vector<crypto::Bytes> bobs{b1.state.identityPublic()};
    EXPECT_EQ(b1.state.safetyNumber(77, bobs, 42), a1.state.safetyNumber(42, alices, 77));
}

} // namespace
} // namespace velmorin
