// Message bodies: sealed once, opened with checks in their order, and opened again by python alone.
#include "clientkit/e2e/body/e2e_body.hpp"
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/random/secure_random.hpp"
#include "protocol/records/encryption/franking.hpp"

namespace velmorin {
namespace {

using namespace e2etest;

E2EPayload greeting() {
    return E2EPayload{.text = "hello / héllo", .control = E2EControl{.name = "Desk"}};
}

// A body whose plaintext the test chooses, sealed as the sender would.
crypto::Bytes bodyOf(crypto::ByteView contentKey, crypto::ByteView plaintext) {
    constexpr std::array<uint8_t, 12> zeroNonce{};
    auto sealed = crypto::aesGcmSeal(crypto::AesGcmKey(contentKey), zeroNonce, plaintext,
                                     E2ECrypto::labelBytes(E2ECrypto::bodyAAD));
    sealed.ciphertext.insert(sealed.ciphertext.end(), sealed.tag.begin(), sealed.tag.end());
    return sealed.ciphertext;
}

TEST(E2EBody, SealsAndOpens) {
    const auto sealed = E2EBody::seal(greeting());
    EXPECT_EQ(sealed.body.size(), sealed.payload.size() + 48);
    EXPECT_EQ(textOf(sealed.payload), greeting().encoded());
    const auto opened = E2EBody::open(sealed.body, sealed.contentKey, sealed.commitment);
    EXPECT_EQ(opened.payload, greeting());
    EXPECT_EQ(opened.payloadData, sealed.payload);
    EXPECT_EQ(opened.frankingKey, sealed.frankingKey);

    const auto again = E2EBody::seal(greeting());
    EXPECT_NE(again.contentKey, sealed.contentKey);
    EXPECT_NE(again.frankingKey, sealed.frankingKey);
    EXPECT_NE(again.body, sealed.body);
    EXPECT_NE(again.commitment, sealed.commitment);
}

TEST(E2EBody, OpenRefusesInOrder) {
    const auto sealed = E2EBody::seal(greeting());
    const auto other = E2EBody::seal(greeting());
    crypto::Bytes shortKey = sealed.contentKey;
    shortKey.pop_back();
    crypto::Bytes longKey = sealed.contentKey;
    longKey.push_back(0);
    EXPECT_TRUE(
        throwsE2E(E2EError::cannotDecrypt, [&] { E2EBody::open(sealed.body, shortKey, sealed.commitment); }));
    EXPECT_TRUE(
        throwsE2E(E2EError::cannotDecrypt, [&] { E2EBody::open(sealed.body, longKey, sealed.commitment); }));
    EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt,
                          [&] { E2EBody::open(crypto::Bytes(47), sealed.contentKey, sealed.commitment); }));
    EXPECT_TRUE(throwsE2E(E2EError::badCommitment,
                          [&] { E2EBody::open(sealed.body, sealed.contentKey, other.commitment); }));
    EXPECT_TRUE(
        throwsE2E(E2EError::badCommitment, [&] { E2EBody::open(sealed.body, sealed.contentKey, {}); }));
    // A damaged body fails its tag before the commitment is looked at.
    for (std::size_t at : {std::size_t{0}, std::size_t{40}, sealed.body.size() - 1}) {
        crypto::Bytes damaged = sealed.body;
        damaged[at] ^= 1;
        EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt, [&] {
            E2EBody::open(damaged, sealed.contentKey, sealed.commitment);
        })) << at;
    }
}

TEST(E2EBody, CommittedPayloadThatIsNotAPayloadCannotBeDecrypted) {
    const crypto::Bytes key = crypto::randomBytes(32);
    const crypto::Bytes franking = crypto::randomBytes(32);
    for (std::string_view payload :
         {std::string_view("not json"), std::string_view("{\"style\":1}"), std::string_view("{\"text\":5}"),
          std::string_view("{\"text\":\"\xff\"}"), std::string_view("")}) {
        crypto::Bytes plaintext = franking;
        plaintext.insert(plaintext.end(), payload.begin(), payload.end());
        const auto commitment = Franking::commitment(bytesOf(payload), franking);
        EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt, [&] {
            E2EBody::open(bodyOf(key, plaintext), key, commitment);
        })) << payload;
    }
}

TEST(E2EBodyOracle, PythonOpensTheBodyAndChecksTheCommitment) {
    const auto sealed = E2EBody::seal(greeting());
    const auto answers =
        askPythonOracle({request("body-open", {sealed.body, sealed.contentKey, sealed.commitment}),
                         request("commitment", {sealed.payload, sealed.frankingKey})});
    EXPECT_EQ(answers[0], (std::vector{sealed.frankingKey, sealed.payload}));
    EXPECT_EQ(answers[1], oneAnswer(sealed.commitment));
}

} // namespace
} // namespace velmorin
