#include "crypto/pq/ml_kem_768.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmorin::crypto {
namespace {

using testing::askOracle;
using testing::bytesOf;
using testing::patternBytes;
using testing::request;

TEST(MlKem768, MatchesTheOracleForKeysEncapsulationAndDecapsulation) {
    struct Case {
        Bytes seed;
        Bytes message;
    };
    const std::vector<Case> cases = {
        {patternBytes(64, 1), patternBytes(32, 2)},
        {Bytes(64, 0x00), Bytes(32, 0x00)},
        {Bytes(64, 0xff), Bytes(32, 0xff)},
    };
    std::vector<std::string> requests;
    std::vector<MlKem768::KeyPair> pairs;
    std::vector<MlKem768::Encapsulation> encapsulations;
    for (const Case& c : cases) {
        pairs.push_back(MlKem768::keyPairFromSeed(c.seed));
        encapsulations.push_back(MlKem768::encapsulateDeterministic(pairs.back().encapsulationKey, c.message));
        requests.push_back(request("kem-keygen", {c.seed}));
        requests.push_back(request("kem-encaps", {pairs.back().encapsulationKey, c.message}));
        requests.push_back(request("kem-decaps", {encapsulations.back().ciphertext, pairs.back().decapsulationKey}));
    }
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pairs[i].encapsulationKey, answers[3 * i][0]);
        EXPECT_EQ(bytesOf(pairs[i].decapsulationKey), answers[3 * i][1]);
        EXPECT_EQ(encapsulations[i].ciphertext, answers[3 * i + 1][0]);
        EXPECT_EQ(bytesOf(encapsulations[i].sharedSecret), answers[3 * i + 1][1]);
        EXPECT_EQ(bytesOf(MlKem768::decapsulate(pairs[i].decapsulationKey, encapsulations[i].ciphertext)),
                  bytesOf(encapsulations[i].sharedSecret));
        EXPECT_EQ(answers[3 * i + 2][0], bytesOf(encapsulations[i].sharedSecret));
    }
}

TEST(MlKem768, RandomKeysAndEncapsulationsInteroperate) {
    const auto ours = MlKem768::generateKeyPair();
    const auto toUs = MlKem768::encapsulate(ours.encapsulationKey);
    const auto theirs = askOracle({request("kem-keygen", {patternBytes(64, 9)})})[0];
    const auto toThem = MlKem768::encapsulate(theirs[0]);
    const auto answers = askOracle({request("kem-decaps", {toUs.ciphertext, ours.decapsulationKey}),
                                    request("kem-decaps", {toThem.ciphertext, theirs[1]})});
    EXPECT_EQ(answers[0][0], bytesOf(toUs.sharedSecret));
    EXPECT_EQ(answers[1][0], bytesOf(toThem.sharedSecret));
    EXPECT_EQ(bytesOf(MlKem768::decapsulate(ours.decapsulationKey, toUs.ciphertext)), bytesOf(toUs.sharedSecret));
    EXPECT_NE(MlKem768::encapsulate(ours.encapsulationKey).ciphertext, toUs.ciphertext);
}

// A tampered ciphertext decapsulates to the key derived from z and the ciphertext, not to an error.
TEST(MlKem768, TamperedCiphertextsGetTheImplicitRejectionKey) {
    const auto pair = MlKem768::keyPairFromSeed(patternBytes(64, 3));
    const auto sent = MlKem768::encapsulateDeterministic(pair.encapsulationKey, patternBytes(32, 4));
    std::vector<Bytes> tampered;
    for (std::size_t position : {std::size_t{0}, std::size_t{500}, std::size_t{960}, MlKem768::ciphertextBytes - 1}) {
        tampered.push_back(sent.ciphertext);
        tampered.back()[position] ^= 0x01;
    }
    std::vector<std::string> requests;
    for (const Bytes& ciphertext : tampered) {
        requests.push_back(request("kem-decaps", {ciphertext, pair.decapsulationKey}));
    }
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < tampered.size(); ++i) {
        const Bytes rejected = bytesOf(MlKem768::decapsulate(pair.decapsulationKey, tampered[i]));
        EXPECT_NE(rejected, bytesOf(sent.sharedSecret));
        EXPECT_EQ(rejected, answers[i][0]);
    }
}

TEST(MlKem768, RejectsMalformedInputs) {
    const auto pair = MlKem768::keyPairFromSeed(patternBytes(64, 5));
    const auto sent = MlKem768::encapsulateDeterministic(pair.encapsulationKey, patternBytes(32, 6));
    auto resized = [](ByteView bytes, std::ptrdiff_t change) {
        Bytes out(bytes.begin(), bytes.end());
        out.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(out.size()) + change));
        return out;
    };
    EXPECT_THROW(MlKem768::keyPairFromSeed(patternBytes(63, 1)), std::invalid_argument);
    EXPECT_THROW(MlKem768::keyPairFromSeed(patternBytes(65, 1)), std::invalid_argument);
    for (std::ptrdiff_t change : {-1, 1}) {
        EXPECT_THROW(MlKem768::encapsulate(resized(pair.encapsulationKey, change)), std::invalid_argument);
        EXPECT_THROW(MlKem768::encapsulateDeterministic(pair.encapsulationKey, resized(patternBytes(32, 1), change)),
                     std::invalid_argument);
        EXPECT_THROW(MlKem768::decapsulate(resized(pair.decapsulationKey, change), sent.ciphertext),
                     std::invalid_argument);
        EXPECT_THROW(MlKem768::decapsulate(pair.decapsulationKey, resized(sent.ciphertext, change)),
                     std::invalid_argument);
    }
}

// The encapsulation key's coefficients must be below the modulus: the last coefficient set to 4095
// (0xfff) and to 3329 itself both fail; 3328 is the largest that passes.
TEST(MlKem768, ChecksTheEncapsulationKeyModulus) {
    const auto pair = MlKem768::keyPairFromSeed(patternBytes(64, 7));
    for (auto [coefficient, valid] : {std::pair{4095, false}, {3329, false}, {3328, true}}) {
        Bytes key = pair.encapsulationKey;
        // The last coefficient of the last polynomial is the top 12 bits of bytes 1150..1151.
        key[1150] = static_cast<uint8_t>((key[1150] & 0x0f) | ((coefficient & 0x0f) << 4));
        key[1151] = static_cast<uint8_t>(coefficient >> 4);
        SCOPED_TRACE(coefficient);
        EXPECT_EQ(MlKem768::isValidEncapsulationKey(key), valid);
        if (!valid) {
            EXPECT_THROW(MlKem768::encapsulate(key), std::invalid_argument);
            EXPECT_TRUE(testing::isOracleError(askOracle({request("kem-encaps", {key, patternBytes(32, 1)})})[0]));
        }
    }
}

// The decapsulation key carries a hash of its encapsulation key; a key whose halves disagree is refused.
TEST(MlKem768, ChecksTheDecapsulationKeyHash) {
    const auto pair = MlKem768::keyPairFromSeed(patternBytes(64, 8));
    const auto sent = MlKem768::encapsulate(pair.encapsulationKey);
    for (std::size_t position : {std::size_t{1152}, std::size_t{2336 - 1}, std::size_t{2336}, std::size_t{2367}}) {
        Bytes key = bytesOf(pair.decapsulationKey);
        key[position] ^= 0x80;
        SCOPED_TRACE(position);
        EXPECT_THROW(MlKem768::decapsulate(key, sent.ciphertext), std::invalid_argument);
    }
}

} // namespace
} // namespace velmorin::crypto
