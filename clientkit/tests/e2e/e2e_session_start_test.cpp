// Starting sessions: what the initiator checks, what the responder checks before touching a prekey, and
// that both sides arrive at the same keys.
#include "clientkit/tests/e2e/e2e_session_fixture.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"

namespace velmorin {
namespace {

using namespace e2etest;

// Runs a whole start: alice initiates from bob's published keys, her first envelope is parsed, and
// bob responds to it. Comparing the two session objects field by field shows the agreement
// directly, where decrypting alone would not show that the chain ids match.
TEST(E2ESessionStart, BothSidesAgree) {
    SessionFixture f;
    E2ESession a = E2ESession::initiate(f.alice, f.bobKeys());
    const crypto::Bytes envelope = a.encrypt(bytesOf("hello"));
    const E2EEnvelopeData parsed = E2EEnvelopeData::parse(envelope);
    ASSERT_TRUE(parsed.start);
    EXPECT_EQ(parsed.start->oneTimePrekey, SessionFixture::oneTimeID);
    // With the one-time prekey in use the header is 1120 bytes longer than the 5727 expected in
    // the next test, where there is none.
    EXPECT_EQ(parsed.header().size(), 6847u);
    auto b = E2ESession::respond(f.bob, f.alice.publicKey(), parsed, f.lookup());
    EXPECT_EQ(textOf(b.plaintext), "hello");
    EXPECT_EQ(b.session.associated, a.associated);
    // 3968 is twice 1984, the identity length that the refused cases of 1983 and 1985 bytes
    // further down bracket.
    EXPECT_EQ(b.session.associated.size(), 3968u);
    EXPECT_EQ(b.session.root, a.root);
    // The chain bob receives on is the one alice's start named, so both ids equal her startID.
    EXPECT_EQ(b.session.recvChainID, a.startID);
    EXPECT_EQ(b.session.startID, a.startID);
    EXPECT_FALSE(b.session.start);

    // Initiating again from the same identity and publication must give a new start id and ratchet
    // key; equal values would mean a start depends on its inputs alone.
    const E2ESession other = E2ESession::initiate(f.alice, f.bobKeys());
    EXPECT_NE(other.startID, a.startID);
    EXPECT_NE(other.ourPublic, a.ourPublic);
}

// An id of 0 stands for "no one-time prekey" in a start, and the ciphertext is then absent too.
// That is why a publication offering a one-time prekey with id 0 is refused in the next test.
TEST(E2ESessionStart, WithoutAOneTimePrekey) {
    SessionFixture f;
    E2ESession a = E2ESession::initiate(f.alice, f.bobKeys(false));
    ASSERT_TRUE(a.start);
    EXPECT_EQ(a.start->oneTimePrekey, 0u);
    EXPECT_FALSE(a.start->oneTimeCiphertext);
    const E2EEnvelopeData parsed = E2EEnvelopeData::parse(a.encrypt(bytesOf("x")));
    EXPECT_EQ(parsed.header().size(), 5727u);
    EXPECT_EQ(textOf(E2ESession::respond(f.bob, f.alice.publicKey(), parsed, f.lookup()).plaintext), "x");
    EXPECT_EQ(f.lookups, 1) << "only the signed prekey is looked up";
}

TEST(E2ESessionStart, InitiateRefusesBadPublications) {
    SessionFixture f;
    const E2EIdentity mallory = freshIdentity();
    // The expected error tells two kinds of damage apart: badKey for a field that is missing,
    // undecodable, of the wrong length or numbered 0, and badSignature for one that decodes but
    // does not verify.
    struct Case {
        const char* name;
        std::function<void(E2EDeviceKeys&)> damage;
        E2EError error;
    };
    const std::vector<Case> cases{
        {"identity not base64", [](E2EDeviceKeys& k) { k.identity = "!!"; }, E2EError::badKey},
        {"identity 1983 bytes",
         [](E2EDeviceKeys& k) { k.identity = crypto::base64Encode(crypto::Bytes(1983)); }, E2EError::badKey},
        {"identity 1985 bytes",
         [](E2EDeviceKeys& k) { k.identity = crypto::base64Encode(crypto::Bytes(1985)); }, E2EError::badKey},
        {"prekey not base64", [](E2EDeviceKeys& k) { k.signedPrekey.key = "?"; }, E2EError::badKey},
        {"signature missing", [](E2EDeviceKeys& k) { k.signedPrekey.signature.reset(); }, E2EError::badKey},
        {"signature not base64", [](E2EDeviceKeys& k) { k.signedPrekey.signature = "%"; }, E2EError::badKey},
        {"signed by another identity",
         [&](E2EDeviceKeys& k) {
             // Mallory signs exactly the message built from the published id and key, so the
             // signer is the one thing wrong here.
             k.signedPrekey.signature = crypto::base64Encode(
                 mallory.sign(prekeyMessage(k.signedPrekey.id, *crypto::base64Decode(k.signedPrekey.key))));
         },
         E2EError::badSignature},
        {"prekey id changed", [](E2EDeviceKeys& k) { k.signedPrekey.id += 1; }, E2EError::badSignature},
        {"signature of 3372 bytes",
         [](E2EDeviceKeys& k) {
             // Dropping the last byte leaves 3372 that still encode as proper base64. The wrong
             // length therefore counts as a failed signature and not as a bad key.
             auto sig = *crypto::base64Decode(*k.signedPrekey.signature);
             sig.pop_back();
             k.signedPrekey.signature = crypto::base64Encode(sig);
         },
         E2EError::badSignature},
        {"one-time id 0", [](E2EDeviceKeys& k) { k.oneTimePrekey->id = 0; }, E2EError::badKey},
        {"one-time key not base64", [](E2EDeviceKeys& k) { k.oneTimePrekey->key = "*"; }, E2EError::badKey},
        {"one-time key short",
         [](E2EDeviceKeys& k) { k.oneTimePrekey->key = crypto::base64Encode(crypto::Bytes(1215, 1)); },
         E2EError::badKey},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh set of keys, so one case's damage cannot cause the next one's
        // error.
        E2EDeviceKeys keys = f.bobKeys();
        c.damage(keys);
        EXPECT_TRUE(throwsE2E(c.error, [&] { E2ESession::initiate(f.alice, keys); })) << c.name;
    }
    // The one-time prekey's signature is not read: a wrong one does not stop the start.
    E2EDeviceKeys keys = f.bobKeys();
    keys.oneTimePrekey->signature = "garbage";
    EXPECT_NO_THROW(E2ESession::initiate(f.alice, keys));
}

// The fixture counts lookups, and the count must still be 0 after all six refused starts: four
// damaged envelopes, a stranger's identity and an identity of the wrong length.
TEST(E2ESessionStart, RespondChecksTheSignatureBeforeAnyLookup) {
    SessionFixture f;
    E2ESession a = E2ESession::initiate(f.alice, f.bobKeys());
    const E2EEnvelopeData good = E2EEnvelopeData::parse(a.encrypt(bytesOf("hi")));
    // Each entry changes one field and leaves the signature alone, so a badSignature shows that
    // the field is covered by it. Flipping a bit with ^= 1 changes the byte whatever value it had.
    const std::vector<std::pair<const char*, std::function<void(E2EEnvelopeData&)>>> damages{
        {"ratchet key", [](E2EEnvelopeData& e) { e.ratchetKey[5] ^= 1; }},
        {"signed ciphertext", [](E2EEnvelopeData& e) { e.start->signedCiphertext[9] ^= 1; }},
        {"signed prekey id", [](E2EEnvelopeData& e) { e.start->signedPrekey += 1; }},
        {"one-time prekey id", [](E2EEnvelopeData& e) { e.start->oneTimePrekey += 1; }},
    };
    for (const auto& [name, damage] : damages) {
        E2EEnvelopeData envelope = good;
        damage(envelope);
        EXPECT_TRUE(throwsE2E(E2EError::badSignature, [&] {
            E2ESession::respond(f.bob, f.alice.publicKey(), envelope, f.lookup());
        })) << name;
    }
    EXPECT_TRUE(throwsE2E(E2EError::badSignature, [&] {
        E2ESession::respond(f.bob, freshIdentity().publicKey(), good, f.lookup());
    }));
    // An identity one byte short is reported here as badSignature, whereas initiate reports the
    // same length in a publication as badKey.
    EXPECT_TRUE(throwsE2E(E2EError::badSignature,
                          [&] { E2ESession::respond(f.bob, crypto::Bytes(1983), good, f.lookup()); }));
    EXPECT_EQ(f.lookups, 0);

    // An envelope without a start cannot open a session, and the error says so instead of blaming
    // the signature.
    E2EEnvelopeData noStart = good;
    noStart.start.reset();
    EXPECT_TRUE(throwsE2E(E2EError::noSession,
                          [&] { E2ESession::respond(f.bob, f.alice.publicKey(), noStart, f.lookup()); }));
    // A lookup's own failure passes through.
    EXPECT_TRUE(throwsE2E(E2EError::unknownPrekey, [&] {
        // The undamaged envelope passes the signature check, so this lookup is reached. Its return
        // type is spelled out because the body has no return statement to deduce it from.
        E2ESession::respond(f.bob, f.alice.publicKey(), good,
                            [](uint32_t, E2EPrekeyKind) -> crypto::Bytes { fail(E2EError::unknownPrekey); });
    }));
}

} // namespace
} // namespace velmorin
