/*
 * Turns envelope bytes into fields and back, and builds the messages that identities sign. parse
 * walks the received bytes once, in the order in which header writes them, and what remains
 * becomes the sealed part. appendEncapsulations serves both startTranscript and header, so ids and
 * ciphertexts are laid out alike where they are signed and where they are sent. A change of field
 * order has to be made in parse and header together, or the rebuilt header no longer matches the
 * one that was sealed.
 */
#include "clientkit/e2e/session/e2e_envelope_data.hpp"

#include "clientkit/e2e/core/byte_reader.hpp"
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"

namespace velmorin {

crypto::Bytes prekeyMessage(uint32_t id, crypto::ByteView publicKey) {
    crypto::Bytes out(E2ECrypto::prekeyContext.begin(), E2ECrypto::prekeyContext.end());
    appendUInt32(out, id);
    appendBytes(out, publicKey);
    return out;
}

namespace {

// The prekey ids and ciphertexts, in the same order in the signed transcript and in the envelope header.
void appendEncapsulations(crypto::Bytes& out, const E2EStart& start) {
    appendUInt32(out, start.signedPrekey);
    appendUInt32(out, start.oneTimePrekey);
    appendBytes(out, start.signedCiphertext);
    // The id above is written even when it is 0, because parse decides from it whether a second
    // ciphertext follows.
    if (start.oneTimeCiphertext) {
        appendBytes(out, *start.oneTimeCiphertext);
    }
}

} // namespace

crypto::Bytes startTranscript(const E2EStart& start, crypto::ByteView responderIdentity,
                              crypto::ByteView ratchetKey) {
    crypto::Bytes out(E2ECrypto::startContext.begin(), E2ECrypto::startContext.end());
    appendBytes(out, responderIdentity);
    appendEncapsulations(out, start);
    appendBytes(out, ratchetKey);
    return out;
}

E2EEnvelopeData E2EEnvelopeData::parse(crypto::ByteView data) {
    ByteReader reader(data);
    if (reader.byte() != version) {
        fail(E2EError::badEnvelope);
    }
    const uint8_t flags = reader.byte();
    // Exactly one of the start and the KEM ciphertext, and no other bits.
    if (flags != startFlag && flags != kemFlag) {
        fail(E2EError::badEnvelope);
    }
    E2EEnvelopeData out;
    if (flags & startFlag) {
        E2EStart start;
        start.signedPrekey = reader.uint32();
        start.oneTimePrekey = reader.uint32();
        start.signedCiphertext = reader.take(E2ELimits::kemCiphertextBytes);
        // Id 0 means no one-time prekey: ids 7 and 0 are followed by one ciphertext and then the
        // signature, ids 7 and 9 by two ciphertexts.
        if (start.oneTimePrekey != 0) {
            start.oneTimeCiphertext = reader.take(E2ELimits::kemCiphertextBytes);
        }
        start.signature = reader.take(E2ELimits::signatureBytes);
        out.start = std::move(start);
    }
    out.n = reader.uint32();
    out.previous = reader.uint32();
    if (flags & kemFlag) {
        out.kem = reader.take(E2ELimits::kemCiphertextBytes);
    }
    out.ratchetKey = reader.take(E2ELimits::kemPublicKeyBytes);
    out.sealed = reader.rest();
    // An empty plaintext still has its tag, so a sealed part of exactly tagBytes is accepted.
    if (out.sealed.size() < E2ECrypto::tagBytes) {
        fail(E2EError::badEnvelope);
    }
    return out;
}

crypto::Bytes E2EEnvelopeData::header() const {
    // The flags follow from which optionals are set: start alone gives 1, kem alone 2. Both
    // together would give 3, which parse refuses.
    crypto::Bytes out{version, static_cast<uint8_t>((start ? startFlag : 0) | (kem ? kemFlag : 0))};
    if (start) {
        appendEncapsulations(out, *start);
        appendBytes(out, start->signature);
    }
    appendUInt32(out, n);
    appendUInt32(out, previous);
    if (kem) {
        appendBytes(out, *kem);
    }
    appendBytes(out, ratchetKey);
    return out;
}

} // namespace velmorin
