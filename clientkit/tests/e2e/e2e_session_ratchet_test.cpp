// The ratchet: turns, out-of-order and repeated envelopes, the skip bounds, the envelope format and the
// counter at the end of its range.
#include "clientkit/tests/e2e/e2e_session_fixture.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"

#include <limits>

namespace velmorin {
namespace {

using namespace e2etest;

// Drives two sessions against each other through encrypt and decrypt and inspects their counters
// and kept keys. A session's envelopes share one chain until it hears back, then its next send
// steps to a new chain. Envelopes that arrive early make the receiver keep the keys of those they
// overtook, up to a limit, and each key opens one envelope. Refused input must leave the whole
// session unchanged. Each call here advances the sender, so the position of an envelope in the
// result is its counter less the sender's counter at the call.
std::vector<crypto::Bytes> sendAll(E2ESession& session, int count, std::string_view prefix = "m") {
    std::vector<crypto::Bytes> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(session.encrypt(bytesOf(std::string(prefix) + std::to_string(i))));
    }
    return out;
}

// Opening must fail with `error` and leave the session exactly as it was.
::testing::AssertionResult refusedUnchanged(E2ESession& session, crypto::ByteView data, E2EError error) {
    // A full copy, compared as a whole afterwards, so a moved counter or a newly kept key also
    // counts as a change. The comparison is made only if the expected error came; otherwise that
    // failure is returned as it is.
    const E2ESession before = session;
    auto result = throwsE2E(error, [&] { session.decrypt(data); });
    if (result && !(session == before)) {
        return ::testing::AssertionFailure() << "the session changed";
    }
    return result;
}

TEST(E2ESessionRatchet, StartChainOpensInAnyOrderAndOnlyOnce) {
    SessionFixture f;
    E2ESession a = E2ESession::initiate(f.alice, f.bobKeys());
    const auto envelopes = sendAll(a, 3);
    for (int n = 0; n < 3; ++n) {
        const auto parsed = E2EEnvelopeData::parse(envelopes[n]);
        // The start data is repeated in every envelope until Alice hears back, so whichever
        // arrives first can open the session.
        EXPECT_EQ(parsed.start, a.start);
        EXPECT_EQ(parsed.n, static_cast<uint32_t>(n));
        EXPECT_EQ(parsed.previous, 0u);
        EXPECT_FALSE(parsed.kem);
    }
    // Bob begins with the third envelope, which makes him keep the keys for 0 and 1 and expect 3
    // next.
    auto b =
        E2ESession::respond(f.bob, f.alice.publicKey(), E2EEnvelopeData::parse(envelopes[2]), f.lookup());
    EXPECT_EQ(textOf(b.plaintext), "m2");
    EXPECT_EQ(b.session.skippedOrder.size(), 2u);
    EXPECT_EQ(b.session.recvN, 3u);
    // Kept keys are named by chain and counter and listed oldest first; the start chain goes by
    // the session's start id.
    EXPECT_EQ(b.session.skippedOrder[0], E2ESession::skippedName(b.session.startID, 0));
    EXPECT_EQ(textOf(b.session.decrypt(envelopes[0])), "m0");
    EXPECT_EQ(textOf(b.session.decrypt(envelopes[1])), "m1");
    EXPECT_TRUE(b.session.skipped.empty());
    EXPECT_TRUE(b.session.skippedOrder.empty());
    // The key went with its first use, so a repeated envelope can no longer be opened.
    EXPECT_TRUE(refusedUnchanged(b.session, envelopes[1], E2EError::cannotDecrypt));
}

TEST(E2ESessionRatchet, SkippedKeyName) {
    EXPECT_EQ(E2ESession::skippedName(hex("000102030405060708090a0b0c0d0e0f"), 7),
              "000102030405060708090a0b0c0d0e0f:7");
}

TEST(E2ESessionRatchet, TurnsStepTheRatchetAndDropTheStart) {
    SessionFixture f;
    // The fixture has already sent and opened Alice's "first", so counter 0 of the start chain is
    // used up.
    auto [a, b] = f.started();
    const auto replies = sendAll(b, 2, "r");
    const auto first = E2EEnvelopeData::parse(replies[0]);
    const auto second = E2EEnvelopeData::parse(replies[1]);
    EXPECT_FALSE(first.start);
    ASSERT_TRUE(first.kem);
    // 1216 bytes of ratchet key and 1120 of KEM ciphertext, plus 10 for version, flags and the two
    // 4-byte counters.
    EXPECT_EQ(first.header().size(), 2346u);
    EXPECT_EQ(first.kem, second.kem) << "sends without hearing anything stay on one chain";
    EXPECT_EQ(second.n, 1u);
    EXPECT_EQ(textOf(a.decrypt(replies[1])), "r1");
    EXPECT_FALSE(a.start) << "the initiator heard back";
    EXPECT_EQ(textOf(a.decrypt(replies[0])), "r0");
    const auto next = E2EEnvelopeData::parse(a.encrypt(bytesOf("after")));
    EXPECT_FALSE(next.start);
    EXPECT_TRUE(next.kem);
    EXPECT_EQ(next.previous, 1u) << "the start chain carried one message";
    // This is counter 1 of Alice's new chain, sent while counter 0 ("after") is still unopened.
    EXPECT_EQ(textOf(b.decrypt(a.encrypt(bytesOf("again")))), "again");
    // Bob did not open "after" yet: its key was kept when the next one arrived on the same chain.
    EXPECT_EQ(b.skippedOrder.size(), 1u);
}

TEST(E2ESessionRatchet, PreviousKeepsTheRestOfTheOldChain) {
    SessionFixture f;
    E2ESession a = E2ESession::initiate(f.alice, f.bobKeys());
    const auto startChain = sendAll(a, 5, "s");
    auto b =
        E2ESession::respond(f.bob, f.alice.publicKey(), E2EEnvelopeData::parse(startChain[0]), f.lookup());
    E2ESession& bob = b.session;
    EXPECT_EQ(textOf(bob.decrypt(startChain[1])), "s1");
    a.decrypt(bob.encrypt(bytesOf("reply")));
    const crypto::Bytes newChain = a.encrypt(bytesOf("new"));
    // The counter tells Bob how long the old chain was. He has opened 0 and 1 of its five
    // messages, so on the step he keeps the keys of 2, 3 and 4 before leaving that chain.
    EXPECT_EQ(E2EEnvelopeData::parse(newChain).previous, 5u);
    EXPECT_EQ(textOf(bob.decrypt(newChain)), "new");
    EXPECT_EQ(bob.skippedOrder.size(), 3u);
    for (int n : {4, 2, 3}) {
        EXPECT_EQ(textOf(bob.decrypt(startChain[n])), "s" + std::to_string(n));
    }
}

TEST(E2ESessionRatchet, GapBounds) {
    SessionFixture f;
    auto [a, b] = f.started();
    // Bob expects message 1 next; envelope i carries message i + 1.
    const auto envelopes = sendAll(a, 1001);
    // Works on a copy, so `b` still expects message 1 when the refusal is checked below.
    E2ESession atEdge = b;
    // This is message 1001, so exactly the 1000 keys of messages 1 to 1000 are skipped, the most
    // allowed. Message 1002 would skip 1001.
    EXPECT_EQ(textOf(atEdge.decrypt(envelopes[1000])), "m1000");
    EXPECT_EQ(atEdge.skippedOrder.size(), 1000u);
    const crypto::Bytes beyond = a.encrypt(bytesOf("beyond"));
    EXPECT_EQ(E2EEnvelopeData::parse(beyond).n, 1002u);
    EXPECT_TRUE(refusedUnchanged(b, beyond, E2EError::tooManySkipped));
}

TEST(E2ESessionRatchet, KeptKeysAreBoundedToTheNewest) {
    SessionFixture f;
    auto [a, b] = f.started();
    const auto envelopes = sendAll(a, 1201);
    // Two jumps are needed, because each one alone must stay within the limit of 1000 skipped
    // keys.
    b.decrypt(envelopes[600]);  // keeps the keys of messages 1 to 600
    b.decrypt(envelopes[1200]); // and of 602 to 1200: 1,199 in all
    EXPECT_EQ(b.skippedOrder.size(), 1000u);
    // The order list and the key map must be trimmed together, or one would hold names the other
    // lacks.
    EXPECT_EQ(b.skipped.size(), 1000u);
    EXPECT_EQ(b.skippedOrder.front(), E2ESession::skippedName(b.startID, 200)) << "1 to 199 were dropped";
    // Envelope 99 is message 100, among those dropped; envelope 299 below is message 300 and still
    // has its key.
    EXPECT_TRUE(refusedUnchanged(b, envelopes[99], E2EError::cannotDecrypt));
    EXPECT_EQ(textOf(b.decrypt(envelopes[299])), "m299");
}

TEST(E2ESessionRatchet, DamagedEnvelopesLeaveTheSessionUnchanged) {
    SessionFixture f;
    auto [a, b] = f.started();
    // Hearing from Bob makes Alice's next envelope begin a new chain with a KEM step, so the
    // damage below hits the path that changes the most state.
    a.decrypt(b.encrypt(bytesOf("turn")));
    const crypto::Bytes good = a.encrypt(bytesOf("x"));
    const auto parsed = E2EEnvelopeData::parse(good);
    // Writes the header again from the damaged fields and appends the sealed part as it stands, so
    // the envelope is still well formed.
    auto rebuilt = [&](auto damage) {
        E2EEnvelopeData copy = parsed;
        damage(copy);
        crypto::Bytes out = copy.header();
        out.insert(out.end(), copy.sealed.begin(), copy.sealed.end());
        return out;
    };
    EXPECT_TRUE(refusedUnchanged(b, rebuilt([](auto& e) { e.ratchetKey[3] ^= 1; }), E2EError::cannotDecrypt));
    EXPECT_TRUE(refusedUnchanged(b, rebuilt([](auto& e) { e.sealed[0] ^= 1; }), E2EError::cannotDecrypt));
    // Decapsulating a damaged ciphertext gives a different secret, not an error, so it is the seal
    // that refuses.
    EXPECT_TRUE(refusedUnchanged(b, rebuilt([](auto& e) { e.kem->at(7) ^= 1; }), E2EError::cannotDecrypt));
    // Bob has opened only message 0 of the old chain, so a length of 1002 would mean keeping 1001
    // keys, one too many.
    EXPECT_TRUE(refusedUnchanged(b, rebuilt([](auto& e) { e.previous = 1002; }), E2EError::tooManySkipped));
    E2ESession strangers = b;
    // The associated data is built from both identities, so this stands for a session between
    // other keys.
    strangers.associated[10] ^= 1;
    EXPECT_TRUE(refusedUnchanged(strangers, good, E2EError::cannotDecrypt));
    EXPECT_EQ(textOf(b.decrypt(good)), "x");
    // On the current chain, `previous` is covered by the seal only.
    const crypto::Bytes next = a.encrypt(bytesOf("y"));
    E2EEnvelopeData changed = E2EEnvelopeData::parse(next);
    changed.previous += 1;
    crypto::Bytes data = changed.header();
    data.insert(data.end(), changed.sealed.begin(), changed.sealed.end());
    EXPECT_TRUE(refusedUnchanged(b, data, E2EError::cannotDecrypt));
}

TEST(E2ESessionRatchet, EnvelopeParsing) {
    SessionFixture f;
    E2ESession a = E2ESession::initiate(f.alice, f.bobKeys(false));
    const crypto::Bytes good = a.encrypt(bytesOf("payload"));
    // 10 bytes of version, flags and counters, a 1216-byte ratchet key, and a start of 4501: a
    // 3373-byte signature, a 1120-byte ciphertext and two 4-byte prekey ids. A one-time ciphertext
    // would add to this, hence the fixture without one.
    EXPECT_EQ(E2EEnvelopeData::parse(good).header(), crypto::Bytes(good.begin(), good.begin() + 5727));
    auto with = [&](std::size_t at, uint8_t value) {
        crypto::Bytes out = good;
        out[at] = value;
        return out;
    };
    const std::vector<std::pair<const char*, crypto::Bytes>> bad{
        {"version 2", with(0, 2)},
        {"flags 0", with(1, 0)},
        {"flags 3", with(1, 3)},
        {"flags 4", with(1, 4)},
        {"ends inside the ratchet key", crypto::Bytes(good.begin(), good.begin() + 5000)},
        {"sealed under 16 bytes", crypto::Bytes(good.begin(), good.begin() + 5727 + 15)},
        {"empty", {}},
    };
    for (const auto& [name, data] : bad) {
        EXPECT_TRUE(throwsE2E(E2EError::badEnvelope, [&] { E2EEnvelopeData::parse(data); })) << name;
    }
    // Sixteen bytes is the length of the seal's tag alone. Parsing checks only the shape, so this
    // passes although it could not be decrypted.
    EXPECT_NO_THROW(E2EEnvelopeData::parse(crypto::Bytes(good.begin(), good.begin() + 5727 + 16)));
}

TEST(E2ESessionRatchet, EncryptNeedsASendingChain) {
    E2ESession empty;
    EXPECT_TRUE(throwsE2E(E2EError::noSession, [&] { empty.encrypt(bytesOf("x")); }));
    EXPECT_EQ(empty, E2ESession{});
}

// Counters never wrap to 0: that would reuse message keys and indices.
TEST(E2ESessionRatchet, CountersStopAtTheEndOfTheirRange) {
    SessionFixture f;
    auto [a, b] = f.started();
    a.decrypt(b.encrypt(bytesOf("turn")));
    // The first send after hearing back starts a new chain, so this must come before the counter
    // is set by hand.
    a.encrypt(bytesOf("step"));
    // The largest value is reserved: 4294967294 is the last counter that may be sent, and after it
    // the chain refuses to encrypt and stays as it was.
    a.sendN = std::numeric_limits<uint32_t>::max() - 1;
    const crypto::Bytes last = a.encrypt(bytesOf("last"));
    EXPECT_EQ(E2EEnvelopeData::parse(last).n, std::numeric_limits<uint32_t>::max() - 1);
    const E2ESession full = a;
    EXPECT_TRUE(throwsE2E(E2EError::noSession, [&] { a.encrypt(bytesOf("wrapped")); }));
    EXPECT_EQ(a, full);

    E2EEnvelopeData atEnd = E2EEnvelopeData::parse(last);
    // Accepting this counter would make the next expected one wrap to 0. It must be reported as a
    // bad envelope, not as too large a gap, though it is that as well.
    atEnd.n = std::numeric_limits<uint32_t>::max();
    crypto::Bytes data = atEnd.header();
    data.insert(data.end(), atEnd.sealed.begin(), atEnd.sealed.end());
    EXPECT_TRUE(refusedUnchanged(b, data, E2EError::badEnvelope));
}

} // namespace
} // namespace velmorin
