// Hybrid identities: both halves must verify, checked here and by the two independent implementations.
#include "clientkit/e2e/identity/e2e_identity.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/random/secure_random.hpp"

namespace velmorin {
namespace {

using namespace e2etest;

// Checks signatures made of a classical Ed25519 half and a lattice half, where a signature counts
// only if both halves verify. Each fixture draws two random seeds, derives an identity from them
// and signs one message. The members depend on each other in declaration order, seeds before
// identity and identity and message before signature, so they must not be reordered. The tests
// then damage, resize or splice the results, and finally hand each half to an outside
// implementation.
struct Fixture {
    crypto::Bytes classicalSeed = crypto::randomBytes(32);
    crypto::Bytes quantumSeed = crypto::randomBytes(32);
    E2EIdentity identity{classicalSeed, quantumSeed};
    crypto::Bytes message = bytesOf("Velmorin E2E prekey v1 and more");
    crypto::Bytes signature = identity.sign(message);
};

TEST(E2EIdentity, SignatureVerifiesAndEveryChangeBreaksIt) {
    Fixture f;
    const crypto::Bytes key = f.identity.publicKey();
    // 32 bytes of Ed25519 key plus 1952 of ML-DSA-65 key. The signature below is likewise 64 +
    // 3309 = 3373, which is why the tests split keys at 32 and signatures at 64.
    ASSERT_EQ(key.size(), 1984u);
    ASSERT_EQ(f.signature.size(), 3373u);
    EXPECT_TRUE(E2EIdentity::isValid(f.signature, f.message, key));
    // The key follows from the seeds alone, so an identity can be rebuilt from them.
    EXPECT_EQ(E2EIdentity(f.classicalSeed, f.quantumSeed).publicKey(), key);

    // Takes its bytes by value, so each check damages a fresh copy and the fixture stays intact.
    auto flipped = [](crypto::Bytes bytes, std::size_t at) {
        bytes[at] ^= 0x40;
        return bytes;
    };
    EXPECT_FALSE(E2EIdentity::isValid(f.signature, flipped(f.message, 3), key));
    // One byte in each half of the signature and of the key.
    EXPECT_FALSE(E2EIdentity::isValid(flipped(f.signature, 10), f.message, key));
    EXPECT_FALSE(E2EIdentity::isValid(flipped(f.signature, 2000), f.message, key));
    EXPECT_FALSE(E2EIdentity::isValid(f.signature, f.message, flipped(key, 5)));
    EXPECT_FALSE(E2EIdentity::isValid(f.signature, f.message, flipped(key, 1000)));

    // Growing appends a zero byte, which must be refused as firmly as a missing byte: extra bytes
    // may not be ignored.
    for (std::size_t size : {1983u, 1985u}) {
        crypto::Bytes resized = key;
        resized.resize(size);
        EXPECT_FALSE(E2EIdentity::isValid(f.signature, f.message, resized)) << size;
    }
    for (std::size_t size : {3372u, 3374u}) {
        crypto::Bytes resized = f.signature;
        resized.resize(size);
        EXPECT_FALSE(E2EIdentity::isValid(resized, f.message, key)) << size;
    }
}

TEST(E2EIdentity, OneValidHalfIsNotEnough) {
    Fixture f;
    Fixture other;
    // Both identities sign the same message, so every half used below is valid for its own signer
    // and only the mixture is wrong.
    other.signature = other.identity.sign(f.message);
    crypto::Bytes classicalOnly(f.signature.begin(), f.signature.begin() + 64);
    classicalOnly.insert(classicalOnly.end(), other.signature.begin() + 64, other.signature.end());
    crypto::Bytes quantumOnly(other.signature.begin(), other.signature.begin() + 64);
    quantumOnly.insert(quantumOnly.end(), f.signature.begin() + 64, f.signature.end());
    EXPECT_FALSE(E2EIdentity::isValid(classicalOnly, f.message, f.identity.publicKey()));
    EXPECT_FALSE(E2EIdentity::isValid(quantumOnly, f.message, f.identity.publicKey()));
}

TEST(E2EIdentity, BadSeedsAreBadKeys) {
    // One seed has the right size in each case, so both lengths are shown to be checked
    // separately.
    EXPECT_TRUE(throwsE2E(E2EError::badKey, [] { E2EIdentity(crypto::Bytes(31), crypto::Bytes(32)); }));
    EXPECT_TRUE(throwsE2E(E2EError::badKey, [] { E2EIdentity(crypto::Bytes(32), crypto::Bytes(33)); }));
}

TEST(E2EIdentityOracle, BothHalvesVerifyElsewhere) {
    Fixture f;
    const crypto::Bytes key = f.identity.publicKey();
    // These views own nothing; the fixture and the key must outlive the requests built from them.
    const crypto::ByteView sig = f.signature;
    const crypto::ByteView pub = key;
    const auto classical = askPythonOracle({request("ed25519-half-verify", {key, f.message, f.signature})});
    EXPECT_EQ(classical[0], oneAnswer(hex("01")));
    // Python is given whole keys and signatures, but here the lattice halves are cut out first,
    // with an empty context. The second request names another message, to show that this verifier
    // does refuse.
    const auto quantum =
        askOracle({request("dsa-verify", {pub.subspan(32), f.message, {}, sig.subspan(64)}),
                   request("dsa-verify", {pub.subspan(32), bytesOf("other"), {}, sig.subspan(64)})});
    EXPECT_EQ(quantum[0], oneAnswer(hex("01")));
    EXPECT_EQ(quantum[1], oneAnswer(hex("00")));
}

} // namespace
} // namespace velmorin
