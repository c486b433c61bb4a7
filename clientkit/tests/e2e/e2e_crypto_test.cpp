// The primitives of the pairwise sessions: frozen labels and known answers, the python oracle on fresh
// inputs, and the byte reader's bounds.
#include "clientkit/e2e/core/byte_reader.hpp"
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/e2e/safety/e2e_safety_number.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/random/secure_random.hpp"

namespace velmorin {
namespace {

using namespace e2etest;

crypto::Bytes range(uint8_t from, uint8_t count) {
    crypto::Bytes out(count);
    for (uint8_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(from + i);
    }
    return out;
}

// Every stored session, chunk and backup depends on these bytes: a change here strands them all.
TEST(E2ECryptoLabels, AreFrozen) {
    EXPECT_EQ(E2ECrypto::startInfo, "Velmorin E2E start v1");
    EXPECT_EQ(E2ECrypto::startContext, E2ECrypto::startInfo);
    EXPECT_EQ(E2ECrypto::ratchetInfo, "Velmorin E2E ratchet v1");
    EXPECT_EQ(E2ECrypto::messageInfo, "Velmorin E2E message v1");
    EXPECT_EQ(E2ECrypto::bodyAAD, "Velmorin E2E body v1");
    EXPECT_EQ(E2ECrypto::prekeyContext, "Velmorin E2E prekey v1");
}

TEST(E2ECryptoKnownAnswers, StartKeysRatchetAndSeal) {
    const auto start = E2ECrypto::startKeys(range(0, 64), crypto::Bytes(4, 0xaa), crypto::Bytes(4, 0xbb));
    EXPECT_EQ(start.root, hex("7f61d105516dcfdb84b32e13f9bdb93c47f477d7b8bcd0d321d835d2230b852a"));
    EXPECT_EQ(start.chain, hex("25d4adb72f7b7b2d3779f6d1c1fd95884259cfbabac858cf7a560613bfcdc783"));
    const auto next = E2ECrypto::ratchet(range(0, 32), range(32, 32));
    EXPECT_EQ(next.root, hex("0b61c3677fdad865973c9434f29d9bdc347a7959c72216588b7d25a1b03546c8"));
    EXPECT_EQ(next.chain, hex("13885aa3023b4e6582d03ae5101421c2a4430e8faabbc38f26364b0752d41ace"));
    // keyAndNonce is private; its key 6501b85e… and nonce 422235e9… show in this seal.
    EXPECT_EQ(E2ECrypto::seal(bytesOf("velmorin"), range(0, 32), bytesOf("ad")),
              hex("7959ac801537f70d9e9f036036321e5b197f5660ed4d3d3e"));
}

TEST(E2ECryptoOracle, DerivationsAndSealingAgreeWithPython) {
    const crypto::Bytes secrets = crypto::randomBytes(64);
    const crypto::Bytes initiator = crypto::randomBytes(1984);
    const crypto::Bytes responder = crypto::randomBytes(1984);
    const crypto::Bytes root = crypto::randomBytes(32);
    const crypto::Bytes secret = crypto::randomBytes(32);
    const crypto::Bytes chain = crypto::randomBytes(32);
    const crypto::Bytes plaintext = crypto::randomBytes(77);
    const crypto::Bytes aad = crypto::randomBytes(40);
    const auto answers = askPythonOracle({
        request("labels", {}),
        request("start-keys", {secrets, initiator, responder}),
        request("start-keys", {secrets, {}, {}}),
        request("ratchet", {root, secret}),
        request("step", {chain}),
        request("seal", {plaintext, chain, aad}),
        request("chain-id", {secrets}),
    });
    const std::vector<crypto::Bytes> labels{
        bytesOf(E2ECrypto::startInfo),         bytesOf(E2ECrypto::ratchetInfo),
        bytesOf(E2ECrypto::messageInfo),       bytesOf(E2ECrypto::bodyAAD),
        bytesOf(E2ECrypto::prekeyContext),     bytesOf(E2ESafetyNumber::label),
        bytesOf(E2EHistoryCrypto::chunkLabel), bytesOf(E2EHistoryCrypto::backupLabel)};
    EXPECT_EQ(answers[0], labels);
    const auto start = E2ECrypto::startKeys(secrets, initiator, responder);
    EXPECT_EQ(answers[1], (std::vector{start.root, start.chain}));
    const auto bare = E2ECrypto::startKeys(secrets, {}, {});
    EXPECT_EQ(answers[2], (std::vector{bare.root, bare.chain}));
    const auto next = E2ECrypto::ratchet(root, secret);
    EXPECT_EQ(answers[3], (std::vector{next.root, next.chain}));
    const auto stepped = E2ECrypto::step(chain);
    EXPECT_EQ(answers[4], (std::vector{stepped.chain, stepped.message}));
    EXPECT_EQ(answers[5], oneAnswer(E2ECrypto::seal(plaintext, chain, aad)));
    EXPECT_EQ(answers[6], oneAnswer(E2ECrypto::chainID(secrets)));
}

TEST(E2ECrypto, StepIsDeterministicAndMovesOn) {
    const crypto::Bytes chain = crypto::randomBytes(32);
    const auto first = E2ECrypto::step(chain);
    const auto again = E2ECrypto::step(chain);
    EXPECT_EQ(first.chain, again.chain);
    EXPECT_EQ(first.message, again.message);
    EXPECT_NE(first.chain, chain);
    EXPECT_NE(first.message, chain);
    EXPECT_NE(first.chain, first.message);
    // Any length of chain key is accepted; the outputs are always 32 bytes.
    EXPECT_EQ(E2ECrypto::step(crypto::Bytes(5, 1)).message.size(), 32u);
}

TEST(E2ECrypto, StartKeysDependOnWhoStarted) {
    const crypto::Bytes secrets = crypto::randomBytes(32);
    const auto ab = E2ECrypto::startKeys(secrets, bytesOf("a"), bytesOf("b"));
    const auto ba = E2ECrypto::startKeys(secrets, bytesOf("b"), bytesOf("a"));
    EXPECT_NE(ab.root, ba.root);
    EXPECT_NE(ab.chain, ba.chain);
}

TEST(E2ECrypto, SealAndOpen) {
    const crypto::Bytes key = crypto::randomBytes(32);
    const crypto::Bytes aad = bytesOf("header");
    const crypto::Bytes empty = E2ECrypto::seal({}, key, aad);
    EXPECT_EQ(empty.size(), 16u);
    EXPECT_TRUE(E2ECrypto::open(empty, key, aad).empty());
    const crypto::Bytes sealed = E2ECrypto::seal(bytesOf("hello"), key, aad);
    EXPECT_EQ(sealed, E2ECrypto::seal(bytesOf("hello"), key, aad)) << "the nonce comes from the key";
    EXPECT_EQ(textOf(E2ECrypto::open(sealed, key, aad)), "hello");
    EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt, [&] { E2ECrypto::open(crypto::Bytes(15), key, aad); }));
    EXPECT_TRUE(
        throwsE2E(E2EError::cannotDecrypt, [&] { E2ECrypto::open(sealed, crypto::randomBytes(32), aad); }));
    EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt, [&] { E2ECrypto::open(sealed, key, bytesOf("other")); }));
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        crypto::Bytes damaged = sealed;
        damaged[i] ^= 0x01;
        EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt, [&] { E2ECrypto::open(damaged, key, aad); })) << i;
    }
}

TEST(E2ECrypto, ChainIDAndKemPublicKey) {
    EXPECT_EQ(E2ECrypto::chainID({}), hex("e3b0c44298fc1c149afbf4c8996fb924"));
    const crypto::Bytes key = crypto::XWing::generateKeyPair().publicKey;
    EXPECT_EQ(E2ECrypto::kemPublicKey(key), key);
    for (std::size_t size : {1215u, 1217u, 0u}) {
        EXPECT_TRUE(throwsE2E(E2EError::badKey, [&] { E2ECrypto::kemPublicKey(crypto::Bytes(size, 1)); }))
            << size;
    }
    // Right length, but an ML-KEM half whose coefficients are out of range.
    EXPECT_TRUE(throwsE2E(E2EError::badKey, [&] { E2ECrypto::kemPublicKey(crypto::Bytes(1216, 0xff)); }));
}

TEST(ByteReader, ReadsBigEndianAndStopsAtTheEnd) {
    crypto::Bytes out;
    appendUInt32(out, 258);
    EXPECT_EQ(out, hex("00000102"));
    ByteReader reader(hex("00000102030405"));
    EXPECT_EQ(reader.uint32(), 258u);
    EXPECT_TRUE(reader.take(0).empty());
    EXPECT_EQ(reader.position(), 4);
    EXPECT_TRUE(throwsE2E(E2EError::badEnvelope, [&] { reader.uint32(); }));
    EXPECT_EQ(reader.position(), 4) << "a failed read leaves the position";
    EXPECT_TRUE(throwsE2E(E2EError::badEnvelope, [&] { reader.take(-1); }));
    EXPECT_EQ(reader.rest(), hex("030405"));
    EXPECT_TRUE(reader.rest().empty());
}

} // namespace
} // namespace velmorin
