// From a recorded start envelope and the responder's stored prekey seeds, the independent implementations
// alone open the message: node decapsulates and checks the lattice half of the start signature, python
// checks the classical half, derives the chain, opens the envelope and then the body.
#include "clientkit/tests/e2e/e2e_conversation_fixture.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using namespace e2etest;

crypto::Bytes seedOf(const std::vector<E2EDevice::Prekey>& prekeys, uint32_t id) {
    return std::ranges::find(prekeys, id, &E2EDevice::Prekey::id)->seed;
}

TEST(E2EReplayOracle, PythonAndNodeAloneOpenARecordedStart) {
    Phone alice{42, "alice", E2EDevice::make("A1", conversationStart)};
    Phone bob{77, "bob", E2EDevice::make("B1", conversationStart)};
    Directory directory;
    directory.publish(bob);
    const E2EDevice::Sealed sealed =
        alice.state.seal({.text = "across implementations"}, "bob", directory.fetch({77}));
    const E2EMessage message = delivered(alice, bob, sealed.send, "B1");

    const crypto::Bytes envelope = *crypto::base64Decode(message.envelope);
    const E2EEnvelopeData parsed = E2EEnvelopeData::parse(envelope);
    ASSERT_TRUE(parsed.start && parsed.start->oneTimeCiphertext);
    const crypto::Bytes initiator = alice.state.identityPublic();
    const crypto::Bytes responder = bob.state.identityPublic();

    const auto transcript = askPythonOracle({request("start-transcript", {envelope, responder})})[0][0];
    const crypto::ByteView signature = parsed.start->signature;
    const auto node = askOracle({
        request("xwing-decaps", {parsed.start->signedCiphertext,
                                 seedOf(bob.state.signedPrekeys, parsed.start->signedPrekey)}),
        request("xwing-decaps", {*parsed.start->oneTimeCiphertext,
                                 seedOf(bob.state.oneTimePrekeys, parsed.start->oneTimePrekey)}),
        request("dsa-verify",
                {crypto::ByteView(initiator).subspan(32), transcript, {}, signature.subspan(64)}),
    });
    EXPECT_EQ(node[2], oneAnswer(hex("01")));
    crypto::Bytes secrets = node[0][0];
    secrets.insert(secrets.end(), node[1][0].begin(), node[1][0].end());

    const auto python = askPythonOracle({
        request("ed25519-half-verify", {initiator, transcript, parsed.start->signature}),
        request("replay-start", {secrets, initiator, responder, envelope}),
    });
    EXPECT_EQ(python[0], oneAnswer(hex("01")));
    ASSERT_EQ(python[1].size(), 1u) << textOf(python[1][0]);
    const crypto::Bytes contentKey = python[1][0];
    EXPECT_EQ(contentKey, sealed.sealed.contentKey);
    const auto body =
        askPythonOracle({request("body-open", {*crypto::base64Decode(utf8Of(message.body)), contentKey,
                                               *crypto::base64Decode(message.commitment)})});
    ASSERT_EQ(body[0].size(), 2u) << textOf(body[0][0]);
    EXPECT_EQ(textOf(body[0][1]), "{\"text\":\"across implementations\"}");
    // And this implementation opens it too, to the same bytes.
    EXPECT_EQ(bob.state.open(message, fromIdentityOf(message)).payloadData, body[0][1]);

    // Bob's answer is a whole turn: a KEM step to Alice's ratchet key and a new chain. Alice's ratchet
    // seed, node's decapsulation and python's derivation from the start's root open it without the
    // session code.
    const crypto::Bytes aliceSeed = *alice.state.peers.at("77/B1").session->ourKey;
    const E2EDevice::Sealed reply = bob.state.seal(
        {.text = "a whole turn"}, "alice",
        {{42, {.device = "A1", .name = "Alice's", .identity = crypto::base64Encode(initiator)}}});
    const E2EMessage answer = delivered(bob, alice, reply.send, "A1");
    const crypto::Bytes turn = *crypto::base64Decode(answer.envelope);
    const E2EEnvelopeData turnParsed = E2EEnvelopeData::parse(turn);
    ASSERT_FALSE(turnParsed.start);
    ASSERT_TRUE(turnParsed.kem);
    const auto kemSecret = askOracle({request("xwing-decaps", {*turnParsed.kem, aliceSeed})});
    const auto root = askPythonOracle({request("start-keys", {secrets, initiator, responder})})[0][0];
    crypto::Bytes associated = initiator;
    associated.insert(associated.end(), responder.begin(), responder.end());
    const auto opened = askPythonOracle({request("replay-turn", {root, kemSecret[0][0], associated, turn})});
    ASSERT_EQ(opened[0].size(), 1u) << textOf(opened[0][0]);
    EXPECT_EQ(opened[0][0], reply.sealed.contentKey);
    const auto turnBody =
        askPythonOracle({request("body-open", {*crypto::base64Decode(utf8Of(answer.body)), opened[0][0],
                                               *crypto::base64Decode(answer.commitment)})});
    ASSERT_EQ(turnBody[0].size(), 2u) << textOf(turnBody[0][0]);
    EXPECT_EQ(textOf(turnBody[0][1]), "{\"text\":\"a whole turn\"}");
    EXPECT_EQ(alice.state.open(answer, std::nullopt).payloadData, turnBody[0][1]);
}

} // namespace
} // namespace velmorin
