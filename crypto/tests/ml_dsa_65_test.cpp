/*
 * Checks ML-DSA-65 key generation, signing and verification, partly against an oracle and partly
 * alone. With a fixed seed and fixed or absent randomness, keys and signatures must equal the
 * oracle's; with fresh randomness, the two sides must accept each other's signatures. Later tests
 * alter valid input: signing and key generation throw a CryptoError on malformed arguments,
 * whereas verification returns false.
 */
#include "crypto/crypto_error.hpp"
#include "crypto/pq/ml_dsa_65.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::askOracle;
using testing::bytesOf;
using testing::patternBytes;
using testing::request;

TEST(MlDsa65Oracle, MatchesForKeysAndSignatures) {
    struct Case {
        Bytes seed;
        Bytes message;
        Bytes context;
        Bytes randomness; // empty: deterministic
    };
    // The context sizes 0, 1 and 255 include both ends of the permitted range; randomness is
    // either absent or 32 bytes.
    const std::vector<Case> cases = {
        {patternBytes(32, 1), {}, {}, {}},
        {patternBytes(32, 2), patternBytes(1000, 3), {}, {}},
        {Bytes(32, 0x00), patternBytes(33, 4), patternBytes(1, 5), {}},
        {Bytes(32, 0xff), patternBytes(64, 6), patternBytes(255, 7), patternBytes(32, 8)},
        {patternBytes(32, 9), patternBytes(5, 10), {}, patternBytes(32, 11)},
    };
    std::vector<std::string> requests;
    std::vector<MlDsa65::KeyPair> pairs;
    std::vector<Bytes> signatures;
    for (const Case& c : cases) {
        pairs.push_back(MlDsa65::keyPairFromSeed(c.seed));
        signatures.push_back(
            c.randomness.empty()
                ? MlDsa65::sign(pairs.back().secretKey, c.message, c.context, MlDsa65::Signing::deterministic)
                : MlDsa65::signWithRandomness(pairs.back().secretKey, c.message, c.context, c.randomness));
        requests.push_back(request("dsa-keygen", {c.seed}));
        requests.push_back(request("dsa-sign", {pairs.back().secretKey, c.message, c.context, c.randomness}));
    }
    const auto answers = askOracle(requests);
    // Two requests went out per case: answer 2i holds the key pair, public key first, and 2i + 1
    // the signature, so case 3 reads 6 and 7.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pairs[i].publicKey, answers[2 * i][0]);
        EXPECT_EQ(bytesOf(pairs[i].secretKey), answers[2 * i][1]);
        EXPECT_EQ(signatures[i], answers[2 * i + 1][0]);
        EXPECT_TRUE(MlDsa65::verify(pairs[i].publicKey, cases[i].message, signatures[i], cases[i].context));
    }
}

// Each side verifies what the other signed with fresh randomness.
TEST(MlDsa65Oracle, HedgedSignaturesInteroperate) {
    const auto ours = MlDsa65::generateKeyPair();
    const Bytes message = patternBytes(100, 12);
    const Bytes first = MlDsa65::sign(ours.secretKey, message);
    // The default signing mode mixes in fresh randomness, so signing the same message twice must
    // give different bytes.
    EXPECT_NE(first, MlDsa65::sign(ours.secretKey, message));
    const auto theirs = askOracle({request("dsa-keygen", {patternBytes(32, 13)})})[0];
    const auto answers = askOracle({request("dsa-verify", {ours.publicKey, message, {}, first}),
                                    request("dsa-sign", {theirs[1], message, {}, patternBytes(32, 14)})});
    // The oracle answers a verify request with a single byte, 1 for accepted and 0 for refused.
    EXPECT_EQ(answers[0][0], Bytes{1});
    EXPECT_TRUE(MlDsa65::verify(theirs[0], message, answers[1][0]));
    EXPECT_TRUE(MlDsa65::verify(ours.publicKey, message, first));
}

TEST(MlDsa65, RejectsTamperedSignaturesMessagesKeysAndContexts) {
    const auto pair = MlDsa65::keyPairFromSeed(patternBytes(32, 15));
    const auto other = MlDsa65::keyPairFromSeed(patternBytes(32, 16));
    const Bytes message = patternBytes(50, 17);
    const Bytes context = patternBytes(8, 18);
    const Bytes signature = MlDsa65::sign(pair.secretKey, message, context);
    // Must hold first: if the untouched signature failed, the refusals below would prove nothing.
    ASSERT_TRUE(MlDsa65::verify(pair.publicKey, message, signature, context));

    // Challenge, mask, hint positions and hint counts.
    for (std::size_t position :
         {std::size_t{0}, std::size_t{47}, std::size_t{48}, std::size_t{2000}, std::size_t{3247},
          std::size_t{3248}, std::size_t{3302}, std::size_t{3308}}) {
        Bytes tampered = signature;
        // A signature is 48 challenge bytes, 3200 mask bytes and 61 hint bytes, 3309 in all. The
        // hint part starts at 3248: 55 position slots up to 3302, then 6 counts ending at 3308.
        tampered[position] ^= 0x01;
        EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, tampered, context)) << position;
    }
    Bytes otherMessage = message;
    otherMessage[10] ^= 0x40;
    EXPECT_FALSE(MlDsa65::verify(pair.publicKey, otherMessage, signature, context));
    EXPECT_FALSE(MlDsa65::verify(other.publicKey, message, signature, context));
    Bytes tamperedKey = pair.publicKey;
    tamperedKey[1000] ^= 0x01;
    EXPECT_FALSE(MlDsa65::verify(tamperedKey, message, signature, context));
    // Omitting the context means the empty one, and the context is bound into what is signed, so
    // both a missing and a different context fail.
    EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, signature));
    EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, signature, patternBytes(8, 19)));
    // Signed without a context, checked with one, and the other way round.
    const Bytes plain = MlDsa65::sign(pair.secretKey, message);
    EXPECT_TRUE(MlDsa65::verify(pair.publicKey, message, plain));
    EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, plain, context));
}

TEST(MlDsa65, RejectsMalformedInputs) {
    const auto pair = MlDsa65::keyPairFromSeed(patternBytes(32, 20));
    const Bytes message = patternBytes(10, 21);
    const Bytes signature = MlDsa65::sign(pair.secretKey, message);
    EXPECT_THROW(MlDsa65::keyPairFromSeed(patternBytes(31, 1)), CryptoError);
    EXPECT_THROW(MlDsa65::keyPairFromSeed(patternBytes(33, 1)), CryptoError);
    EXPECT_THROW(MlDsa65::sign(patternBytes(MlDsa65::secretKeyBytes - 1, 1), message), CryptoError);
    // A context length is stored in one byte, so 255 is the maximum. Signing throws at 256, and
    // verifying with 256 gives false.
    EXPECT_THROW(MlDsa65::sign(pair.secretKey, message, patternBytes(256, 1)), CryptoError);
    EXPECT_THROW(MlDsa65::signWithRandomness(pair.secretKey, message, {}, patternBytes(31, 1)), CryptoError);
    EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, signature, patternBytes(256, 1)));
    for (std::ptrdiff_t change : {-1, 1}) {
        Bytes key = pair.publicKey;
        // -1 becomes the largest size value and the unsigned sum wraps around to size - 1. In that
        // first pass longer, despite its name, is one byte short.
        key.resize(key.size() + static_cast<std::size_t>(change));
        Bytes longer = signature;
        longer.resize(longer.size() + static_cast<std::size_t>(change));
        EXPECT_FALSE(MlDsa65::verify(key, message, signature));
        EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, longer));
    }
}

// The hint section must be in its one canonical form; both implementations refuse the other forms.
TEST(MlDsa65Oracle, RefusesNonCanonicalHints) {
    const auto pair = MlDsa65::keyPairFromSeed(patternBytes(32, 22));
    const Bytes message = patternBytes(10, 23);
    // Fixed seed and deterministic mode give the same signature on each run, so the two assertions
    // about used below do not depend on luck.
    const Bytes signature = MlDsa65::sign(pair.secretKey, message, {}, MlDsa65::Signing::deterministic);
    const std::size_t hints = MlDsa65::signatureBytes - 61;
    const std::size_t counts = hints + 55;
    // The counts are running totals over the six polynomials, so the last one is the number of
    // position slots in use.
    const std::size_t used = signature[counts + 5];
    // The swap below needs two used slots, and fewer than 55 may be in use so that the last slot
    // is padding, which must be zero.
    ASSERT_GE(used, 2u);
    ASSERT_LT(used, 55u);
    std::vector<Bytes> broken;
    broken.push_back(signature); // an unused slot that is not zero
    broken.back()[hints + 54] = 1;
    broken.push_back(signature); // a count past the maximum
    // There are 55 slots, so a total of 56 would reach past them into the counts.
    broken.back()[counts + 5] = 56;
    broken.push_back(signature); // positions out of order
    std::swap(broken.back()[hints], broken.back()[hints + 1]);
    std::vector<std::string> requests;
    for (const Bytes& candidate : broken) {
        EXPECT_FALSE(MlDsa65::verify(pair.publicKey, message, candidate));
        requests.push_back(request("dsa-verify", {pair.publicKey, message, {}, candidate}));
    }
    for (const auto& answer : askOracle(requests)) {
        EXPECT_EQ(answer[0], Bytes{0});
    }
}

} // namespace
} // namespace velmorin::crypto
