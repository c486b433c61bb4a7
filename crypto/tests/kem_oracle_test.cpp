// What both key-encapsulation mechanisms must do alike, each checked against the oracle: keys from seeds,
// deterministic and random encapsulation, decapsulation, tampered ciphertexts and wrong lengths.
#include "crypto/crypto_error.hpp"
#include "crypto/pq/ml_kem_768.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/tests/pq_oracle.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::askOracle;
using testing::bytesOf;
using testing::patternBytes;
using testing::request;

// Gives the shared tests one vocabulary for a mechanism whose own names differ: here the
// encapsulation seed is called a message, and the two keys are the encapsulation and decapsulation
// key. prefix starts the oracle's operation names, as in kem-keygen.
struct MlKemTraits {
    using Kem = MlKem768;
    static constexpr const char* name = "MlKem768";
    static constexpr const char* prefix = "kem";
    static constexpr std::size_t encapsulationSeedBytes = MlKem768::messageBytes;
    // The view points into pair, so pair has to outlive it.
    static ByteView publicKey(const MlKem768::KeyPair& pair) { return pair.encapsulationKey; }
    static ByteView secretKey(const MlKem768::KeyPair& pair) { return pair.decapsulationKey; }
    // Spread over the compressed u and v parts, ends included.
    static std::vector<std::size_t> tamperPositions() { return {0, 500, 960, MlKem768::ciphertextBytes - 1}; }
};

// The X-Wing counterpart, with the same member names so that either can be the type parameter.
// Position 1087 is the last byte of the ML-KEM part and 1088 the first of the X25519 part.
struct XWingTraits {
    using Kem = XWing;
    static constexpr const char* name = "XWing";
    static constexpr const char* prefix = "xwing";
    static constexpr std::size_t encapsulationSeedBytes = XWing::encapsulationSeedBytes;
    static ByteView publicKey(const XWing::KeyPair& pair) { return pair.publicKey; }
    static ByteView secretKey(const XWing::KeyPair& pair) { return pair.secretKey; }
    // Both ends of the ML-KEM-768 half and of the X25519 half.
    static std::vector<std::size_t> tamperPositions() { return {3, 1087, 1088, XWing::ciphertextBytes - 1}; }
};

template <class Traits> class KemOracle : public ::testing::Test {
protected:
    using Kem = typename Traits::Kem;
    // Tests call this through this->, since a typed test derives from a dependent base whose names
    // plain lookup does not find.
    static std::string operation(const char* name) { return std::string(Traits::prefix) + "-" + name; }
};

// GoogleTest calls GetName for each type, so suites read KemOracle/MlKem768 instead of carrying a
// bare index.
struct KemName {
    template <class Traits> static std::string GetName(int) { return Traits::name; }
};

using Kems = ::testing::Types<MlKemTraits, XWingTraits>;
TYPED_TEST_SUITE(KemOracle, Kems, KemName);

// Runs seeds through key generation, encapsulation and decapsulation here and in the oracle. The
// seeds fix the result, so keys, ciphertexts and secrets are compared exactly.
TYPED_TEST(KemOracle, MatchesForKeysEncapsulationAndDecapsulation) {
    using Kem = typename TypeParam::Kem;
    const std::size_t messageBytes = TypeParam::encapsulationSeedBytes;
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        {patternBytes(Kem::seedBytes, 1), patternBytes(messageBytes, 2)},
        {Bytes(Kem::seedBytes, 0x00), Bytes(messageBytes, 0x01)},
        {Bytes(Kem::seedBytes, 0xff), Bytes(messageBytes, 0xff)},
    };
    std::vector<std::string> requests;
    std::vector<typename Kem::KeyPair> pairs;
    std::vector<typename Kem::Encapsulation> encapsulations;
    for (const auto& [seed, message] : cases) {
        pairs.push_back(Kem::keyPairFromSeed(seed));
        // A view into the newest pair, used only in this pass, since the next push_back may move
        // the pairs.
        const ByteView publicKey = TypeParam::publicKey(pairs.back());
        encapsulations.push_back(Kem::encapsulateDeterministic(publicKey, message));
        requests.push_back(request(this->operation("keygen"), {seed}));
        requests.push_back(request(this->operation("encaps"), {publicKey, message}));
        requests.push_back(request(this->operation("decaps"),
                                   {encapsulations.back().ciphertext, TypeParam::secretKey(pairs.back())}));
    }
    // Sent as one batch. Case i owns answers 3i to 3i + 2, for keygen, encaps and decaps; case 2
    // thus has 6, 7 and 8. Within an answer, keygen lists public then secret key, and encaps
    // ciphertext then shared secret.
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes secret = bytesOf(encapsulations[i].sharedSecret);
        EXPECT_EQ(bytesOf(TypeParam::publicKey(pairs[i])), answers[3 * i][0]);
        EXPECT_EQ(bytesOf(TypeParam::secretKey(pairs[i])), answers[3 * i][1]);
        EXPECT_EQ(encapsulations[i].ciphertext, answers[3 * i + 1][0]);
        EXPECT_EQ(secret, answers[3 * i + 1][1]);
        EXPECT_EQ(answers[3 * i + 2][0], secret);
        EXPECT_EQ(bytesOf(Kem::decapsulate(TypeParam::secretKey(pairs[i]), encapsulations[i].ciphertext)),
                  secret);
    }
}

// Each side decapsulates what the other encapsulated with fresh randomness.
TYPED_TEST(KemOracle, RandomKeysAndEncapsulationsInteroperate) {
    using Kem = typename TypeParam::Kem;
    const auto ours = Kem::generateKeyPair();
    const auto toUs = Kem::encapsulate(TypeParam::publicKey(ours));
    // The oracle's pair comes from a fixed seed; the randomness here lies in our key pair and in
    // both encapsulations. theirs[0] is the public key and theirs[1] the secret key.
    const auto theirs = askOracle({request(this->operation("keygen"), {patternBytes(Kem::seedBytes, 9)})})[0];
    const auto toThem = Kem::encapsulate(theirs[0]);
    const auto answers =
        askOracle({request(this->operation("decaps"), {toUs.ciphertext, TypeParam::secretKey(ours)}),
                   request(this->operation("decaps"), {toThem.ciphertext, theirs[1]})});
    EXPECT_EQ(answers[0][0], bytesOf(toUs.sharedSecret));
    EXPECT_EQ(answers[1][0], bytesOf(toThem.sharedSecret));
    EXPECT_EQ(bytesOf(Kem::decapsulate(TypeParam::secretKey(ours), toUs.ciphertext)),
              bytesOf(toUs.sharedSecret));
    // A second encapsulation to the same key has to differ, or the randomness would not be
    // reaching the ciphertext.
    EXPECT_NE(Kem::encapsulate(TypeParam::publicKey(ours)).ciphertext, toUs.ciphertext);
}

// A tampered ciphertext gives another secret rather than an error (for ML-KEM the implicit-rejection key
// derived from z), and the oracle derives the very same one.
TYPED_TEST(KemOracle, TamperedCiphertextsGiveTheSameOtherSecretOnBothSides) {
    using Kem = typename TypeParam::Kem;
    const auto pair = Kem::keyPairFromSeed(patternBytes(Kem::seedBytes, 3));
    const auto sent = Kem::encapsulateDeterministic(TypeParam::publicKey(pair),
                                                    patternBytes(TypeParam::encapsulationSeedBytes, 4));
    std::vector<Bytes> tampered;
    std::vector<std::string> requests;
    for (std::size_t position : TypeParam::tamperPositions()) {
        // Starts from the untouched ciphertext each time, so an entry differs from what was sent
        // in a single bit.
        tampered.push_back(sent.ciphertext);
        tampered.back()[position] ^= 0x01;
        requests.push_back(request(this->operation("decaps"), {tampered.back(), TypeParam::secretKey(pair)}));
    }
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < tampered.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes secret = bytesOf(Kem::decapsulate(TypeParam::secretKey(pair), tampered[i]));
        // Both checks are needed: the first alone would pass for an arbitrary wrong secret, the
        // second alone if tampering had no effect.
        EXPECT_NE(secret, bytesOf(sent.sharedSecret));
        EXPECT_EQ(secret, answers[i][0]);
    }
}

// Needs no oracle, so it runs even where the oracle could not be installed.
template <class Traits> class KemLengths : public ::testing::Test {};
TYPED_TEST_SUITE(KemLengths, Kems, KemName);

TYPED_TEST(KemLengths, RejectsWrongLengths) {
    using Kem = typename TypeParam::Kem;
    const auto pair = Kem::keyPairFromSeed(patternBytes(Kem::seedBytes, 5));
    const auto sent = Kem::encapsulate(TypeParam::publicKey(pair));
    // change is -1 or 1: the copy loses its last byte or gains a zero byte. The sum is done in
    // signed arithmetic before going back to a size.
    auto resized = [](ByteView bytes, std::ptrdiff_t change) {
        Bytes out(bytes.begin(), bytes.end());
        out.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(out.size()) + change));
        return out;
    };
    auto expectLengthError = [](auto&& call) {
        try {
            call();
            // Reached when call returns normally, which would otherwise pass unnoticed. Another
            // exception type is not caught here and fails the test.
            ADD_FAILURE() << "expected a CryptoError";
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.kind(), CryptoErrorKind::invalidLength);
        }
    };
    const Bytes message = patternBytes(TypeParam::encapsulationSeedBytes, 6);
    for (std::ptrdiff_t change : {-1, 1}) {
        SCOPED_TRACE(change);
        // Here -1 is converted to an unsigned size and wraps, and the sum comes out as seedBytes -
        // 1.
        expectLengthError([&] { Kem::keyPairFromSeed(patternBytes(Kem::seedBytes + change, 1)); });
        expectLengthError([&] { Kem::encapsulate(resized(TypeParam::publicKey(pair), change)); });
        expectLengthError(
            [&] { Kem::encapsulateDeterministic(TypeParam::publicKey(pair), resized(message, change)); });
        expectLengthError(
            [&] { Kem::decapsulate(resized(TypeParam::secretKey(pair), change), sent.ciphertext); });
        expectLengthError(
            [&] { Kem::decapsulate(TypeParam::secretKey(pair), resized(sent.ciphertext, change)); });
    }
}

} // namespace
} // namespace velmorin::crypto
