/*
 * Seals a payload into one encrypted body with its commitment, and opens such a body again. Both
 * directions share the layout (franking key, payload bytes, then the tag), the fixed nonce and the
 * associated data, so a change to one must be made in the other. Opening authenticates the body
 * first, then checks the commitment, and decodes the payload last.
 */
#include "clientkit/e2e/body/e2e_body.hpp"

#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/crypto_error.hpp"
#include "protocol/records/encryption/franking.hpp"

namespace velmorin::E2EBody {
namespace {

// Each content key seals exactly one body, so a fixed nonce never repeats under a key.
constexpr std::array<uint8_t, crypto::aesGcmNonceSize> zeroNonce{};
constexpr std::size_t frankingKeyBytes = Franking::keyBytes;

} // namespace

Sealed seal(const E2EPayload& payload) {
    const std::string encoded = payload.encoded();
    Sealed out;
    out.payload.assign(encoded.begin(), encoded.end());
    // The franking key is drawn before the content key.
    out.frankingKey = E2ECrypto::random(frankingKeyBytes);
    out.contentKey = E2ECrypto::random(crypto::aesGcmKeySize);
    // The franking key has a fixed length and goes first, so open can split the plaintext without
    // a length field.
    crypto::Bytes plaintext = out.frankingKey;
    plaintext.insert(plaintext.end(), out.payload.begin(), out.payload.end());
    crypto::AesGcmSealed sealed = crypto::aesGcmSeal(crypto::AesGcmKey(out.contentKey), zeroNonce, plaintext,
                                                     E2ECrypto::labelBytes(E2ECrypto::bodyAAD));
    out.body = std::move(sealed.ciphertext);
    out.body.insert(out.body.end(), sealed.tag.begin(), sealed.tag.end());
    const auto commitment = Franking::commitment(out.payload, out.frankingKey);
    out.commitment.assign(commitment.begin(), commitment.end());
    return out;
}

Opened open(crypto::ByteView body, crypto::ByteView contentKey, crypto::ByteView commitment) {
    // The shortest body is a franking key and a tag around an empty payload, 48 bytes. Checking
    // this first keeps the subtraction below from wrapping and the split after decryption inside
    // the plaintext, which is as long as the ciphertext.
    if (contentKey.size() != crypto::aesGcmKeySize ||
        body.size() < frankingKeyBytes + crypto::aesGcmTagSize) {
        fail(E2EError::cannotDecrypt);
    }
    crypto::Bytes plaintext;
    try {
        plaintext = crypto::aesGcmOpen(
            crypto::AesGcmKey(contentKey), zeroNonce, body.first(body.size() - crypto::aesGcmTagSize),
            body.last(crypto::aesGcmTagSize), E2ECrypto::labelBytes(E2ECrypto::bodyAAD));
    } catch (const crypto::CryptoError&) {
        fail(E2EError::cannotDecrypt);
    }
    Opened out;
    out.frankingKey.assign(plaintext.begin(), plaintext.begin() + frankingKeyBytes);
    out.payloadData.assign(plaintext.begin() + frankingKeyBytes, plaintext.end());
    // Checked over the received bytes, not a fresh encoding, which could differ from what the
    // sender committed to. Coming before the decoding, a mismatch is reported as badCommitment
    // even when the payload would not decode.
    if (!Franking::isCommitment(commitment, out.payloadData, out.frankingKey)) {
        fail(E2EError::badCommitment);
    }
    try {
        out.payload = E2EPayload::decoded(
            std::string_view(reinterpret_cast<const char*>(out.payloadData.data()), out.payloadData.size()));
    } catch (const std::exception&) {
        // Whatever the JSON layer throws for bytes it cannot read, the content is unreadable.
        fail(E2EError::cannotDecrypt);
    }
    return out;
}

} // namespace velmorin::E2EBody
