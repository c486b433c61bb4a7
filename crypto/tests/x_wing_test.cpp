#include "crypto/crypto_error.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::askOracle;
using testing::bytesOf;
using testing::patternBytes;
using testing::request;

TEST(XWing, MatchesTheOracleForKeysEncapsulationAndDecapsulation) {
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        {patternBytes(32, 1), patternBytes(64, 2)},
        {Bytes(32, 0x00), Bytes(64, 0x01)},
        {Bytes(32, 0xff), patternBytes(64, 3)},
    };
    std::vector<std::string> requests;
    std::vector<XWing::KeyPair> pairs;
    std::vector<XWing::Encapsulation> encapsulations;
    for (const auto& [seed, encapsulationSeed] : cases) {
        pairs.push_back(XWing::keyPairFromSeed(seed));
        encapsulations.push_back(XWing::encapsulateDeterministic(pairs.back().publicKey, encapsulationSeed));
        requests.push_back(request("xwing-keygen", {seed}));
        requests.push_back(request("xwing-encaps", {pairs.back().publicKey, encapsulationSeed}));
    }
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pairs[i].publicKey, answers[2 * i][0]);
        EXPECT_EQ(bytesOf(pairs[i].secretKey), answers[2 * i][1]);
        EXPECT_EQ(encapsulations[i].ciphertext, answers[2 * i + 1][0]);
        EXPECT_EQ(bytesOf(encapsulations[i].sharedSecret), answers[2 * i + 1][1]);
        EXPECT_EQ(bytesOf(XWing::decapsulate(pairs[i].secretKey, encapsulations[i].ciphertext)),
                  bytesOf(encapsulations[i].sharedSecret));
    }
}

TEST(XWing, RandomKeysAndEncapsulationsInteroperate) {
    const auto ours = XWing::generateKeyPair();
    const auto toUs = XWing::encapsulate(ours.publicKey);
    const auto theirs = askOracle({request("xwing-keygen", {patternBytes(32, 4)})})[0];
    const auto toThem = XWing::encapsulate(theirs[0]);
    const auto answers = askOracle({request("xwing-decaps", {toUs.ciphertext, ours.secretKey}),
                                    request("xwing-decaps", {toThem.ciphertext, theirs[1]})});
    EXPECT_EQ(answers[0][0], bytesOf(toUs.sharedSecret));
    EXPECT_EQ(answers[1][0], bytesOf(toThem.sharedSecret));
    EXPECT_EQ(bytesOf(XWing::decapsulate(ours.secretKey, toUs.ciphertext)), bytesOf(toUs.sharedSecret));
}

// Altering either half of the ciphertext changes the secret, the same way on both sides.
TEST(XWing, TamperedCiphertextsGiveTheSameOtherSecretOnBothSides) {
    const auto pair = XWing::keyPairFromSeed(patternBytes(32, 5));
    const auto sent = XWing::encapsulateDeterministic(pair.publicKey, patternBytes(64, 6));
    std::vector<Bytes> tampered;
    for (std::size_t position : {std::size_t{3}, std::size_t{1087}, std::size_t{1088}, std::size_t{1119}}) {
        tampered.push_back(sent.ciphertext);
        tampered.back()[position] ^= 0x02;
    }
    std::vector<std::string> requests;
    for (const Bytes& ciphertext : tampered) {
        requests.push_back(request("xwing-decaps", {ciphertext, pair.secretKey}));
    }
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < tampered.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes secret = bytesOf(XWing::decapsulate(pair.secretKey, tampered[i]));
        EXPECT_NE(secret, bytesOf(sent.sharedSecret));
        EXPECT_EQ(secret, answers[i][0]);
    }
}

TEST(XWing, RejectsMalformedInputs) {
    const auto pair = XWing::keyPairFromSeed(patternBytes(32, 7));
    const auto sent = XWing::encapsulate(pair.publicKey);
    auto resized = [](ByteView bytes, std::ptrdiff_t change) {
        Bytes out(bytes.begin(), bytes.end());
        out.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(out.size()) + change));
        return out;
    };
    for (std::ptrdiff_t change : {-1, 1}) {
        EXPECT_THROW(XWing::keyPairFromSeed(resized(patternBytes(32, 1), change)), CryptoError);
        EXPECT_FALSE(XWing::isValidPublicKey(resized(pair.publicKey, change)));
        EXPECT_THROW(XWing::encapsulate(resized(pair.publicKey, change)), CryptoError);
        EXPECT_THROW(XWing::encapsulateDeterministic(pair.publicKey, resized(patternBytes(64, 1), change)),
                     CryptoError);
        EXPECT_THROW(XWing::decapsulate(resized(pair.secretKey, change), sent.ciphertext), CryptoError);
        EXPECT_THROW(XWing::decapsulate(pair.secretKey, resized(sent.ciphertext, change)), CryptoError);
    }
    EXPECT_TRUE(XWing::isValidPublicKey(pair.publicKey));
    Bytes overModulus = pair.publicKey;
    overModulus[0] = 0xff;
    overModulus[1] |= 0x0f; // first ML-KEM coefficient 4095
    EXPECT_FALSE(XWing::isValidPublicKey(overModulus));
    EXPECT_THROW(XWing::encapsulate(overModulus), CryptoError);
}

// An X25519 half of low order (here zero) would make the classical secret all zero: refused by both.
TEST(XWing, RefusesLowOrderX25519Keys) {
    const auto pair = XWing::keyPairFromSeed(patternBytes(32, 8));
    Bytes publicKey = pair.publicKey;
    std::fill(publicKey.begin() + 1184, publicKey.end(), 0);
    Bytes ciphertext = XWing::encapsulate(pair.publicKey).ciphertext;
    std::fill(ciphertext.begin() + 1088, ciphertext.end(), 0);
    EXPECT_THROW(XWing::encapsulate(publicKey), CryptoError);
    EXPECT_THROW(XWing::decapsulate(pair.secretKey, ciphertext), CryptoError);
    const auto answers = askOracle({request("xwing-encaps", {publicKey, patternBytes(64, 9)}),
                                    request("xwing-decaps", {ciphertext, pair.secretKey})});
    EXPECT_TRUE(testing::isOracleError(answers[0]));
    EXPECT_TRUE(testing::isOracleError(answers[1]));
}

} // namespace
} // namespace velmorin::crypto
