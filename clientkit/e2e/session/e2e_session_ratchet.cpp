// Sending and opening on a session: the chain step per message, the KEM ratchet step per turn, and the
// keys kept for messages that have not arrived yet.
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/e2e/session/e2e_session.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/encoding/hex.hpp"
#include "crypto/pq/x_wing.hpp"

#include <algorithm>
#include <limits>

namespace velmorin {
namespace {

// A counter at the end of its range cannot move on without wrapping to 0 and reusing keys and indices.
constexpr uint32_t lastCounter = std::numeric_limits<uint32_t>::max();

// The session's own associated bytes come first, then the header, so a header field changed on the
// way makes the seal fail to open.
crypto::Bytes associatedData(const crypto::Bytes& associated, const E2EEnvelopeData& envelope) {
    crypto::Bytes out = associated;
    const crypto::Bytes header = envelope.header();
    out.insert(out.end(), header.begin(), header.end());
    return out;
}

} // namespace

std::string E2ESession::skippedName(crypto::ByteView chain, uint32_t n) {
    return crypto::hexEncode(chain) + ":" + std::to_string(n);
}

crypto::Bytes E2ESession::encrypt(crypto::ByteView plaintext) {
    // open sets stepNext when it takes a new ratchet key from the other side, so the step happens
    // once per turn, at the first send after it, and later sends continue the same chain.
    if (stepNext && theirKey) {
        // Everything is computed before the session changes, so a failure leaves it as it was.
        crypto::XWing::Encapsulation encapsulated =
            crypto::XWing::encapsulate(E2ECrypto::kemPublicKey(*theirKey));
        crypto::XWing::KeyPair fresh = crypto::XWing::generateKeyPair();
        E2ECrypto::KeyPair derived = E2ECrypto::ratchet(root, encapsulated.sharedSecret);
        root = std::move(derived.root);
        sendChain = std::move(derived.chain);
        // Tells the receiver where the old chain ended. After messages 0, 1 and 2 this is 3, so a
        // receiver that has opened only message 0 can still keep the keys of 1 and 2 before it
        // leaves that chain.
        previousN = sendN;
        sendN = 0;
        sendKem = std::move(encapsulated.ciphertext);
        // Kept to decapsulate the other side's next ratchet step, which will be made to the public
        // half sent in this chain's envelopes.
        ourKey = crypto::Bytes(fresh.secretKey.begin(), fresh.secretKey.end());
        ourPublic = std::move(fresh.publicKey);
        stepNext = false;
    }
    if (!sendChain || !ourPublic || sendN == lastCounter) {
        fail(E2EError::noSession);
    }
    E2ECrypto::ChainStep stepped = E2ECrypto::step(*sendChain);
    // On the initiator's first chain start is set and sendKem is not. Once a reply has cleared
    // start, the pending step above fills sendKem before an envelope is built, so exactly one of
    // them is present.
    E2EEnvelopeData envelope{
        .start = start, .n = sendN, .previous = previousN, .kem = sendKem, .ratchetKey = *ourPublic};
    crypto::Bytes out = envelope.header();
    const crypto::Bytes sealed =
        E2ECrypto::seal(plaintext, stepped.message, associatedData(associated, envelope));
    // Chain and counter move together, and only after sealing has succeeded, so number and message
    // key stay paired if seal throws.
    sendChain = std::move(stepped.chain);
    ++sendN;
    out.insert(out.end(), sealed.begin(), sealed.end());
    return out;
}

crypto::Bytes E2ESession::decrypt(crypto::ByteView data) {
    const E2EEnvelopeData envelope = E2EEnvelopeData::parse(data);
    E2ESession copy = *this;
    crypto::Bytes plaintext = copy.open(envelope);
    *this = std::move(copy);
    return plaintext;
}

crypto::Bytes E2ESession::open(const E2EEnvelopeData& envelope) {
    // recvN becomes n + 1 below and would wrap to 0 here. encrypt refuses to send this number too.
    if (envelope.n == lastCounter) {
        fail(E2EError::badEnvelope);
    }
    crypto::Bytes chain;
    if (envelope.kem) {
        chain = E2ECrypto::chainID(*envelope.kem);
    } else {
        if (!envelope.start) {
            fail(E2EError::badEnvelope);
        }
        chain = E2ECrypto::chainID(envelope.start->signedCiphertext);
        // The start must be the one this session began with. An initiator that has received
        // nothing yet has no receiving chain and no kept keys, so its own start envelope coming
        // back is refused here.
        if (chain != startID || (!recvChainID && skipped.empty())) {
            fail(E2EError::noSession);
        }
    }
    const crypto::Bytes aad = associatedData(associated, envelope);

    const std::string name = skippedName(chain, envelope.n);
    // Kept keys are tried first, since a late message may belong to a chain already replaced. The
    // key is erased only after it has opened the message, from both skipped and skippedOrder,
    // which must hold the same names.
    if (const auto kept = skipped.find(name); kept != skipped.end()) {
        crypto::Bytes plaintext = E2ECrypto::open(envelope.sealed, kept->second, aad);
        skipped.erase(kept);
        std::erase(skippedOrder, name);
        heard();
        return plaintext;
    }

    if (chain != recvChainID) {
        if (!envelope.kem || !ourKey) {
            fail(E2EError::cannotDecrypt);
        }
        // The old chain's remaining keys must be derived before recvChain and recvN are
        // overwritten below; afterwards they could not be.
        if (recvChainID) {
            const crypto::Bytes current = *recvChainID;
            skip(current, envelope.previous);
        }
        crypto::SecretBytes secret;
        try {
            secret =
                crypto::XWing::decapsulate(crypto::XWing::keyPairFromSeed(*ourKey).secretKey, *envelope.kem);
        } catch (const crypto::CryptoError&) {
            fail(E2EError::cannotDecrypt);
        }
        // Mirrors the step in encrypt: the same root and shared secret give the receiver the chain
        // that the sender sends on.
        E2ECrypto::KeyPair derived = E2ECrypto::ratchet(root, secret);
        root = std::move(derived.root);
        recvChain = std::move(derived.chain);
        recvChainID = chain;
        recvN = 0;
        theirKey = envelope.ratchetKey;
        stepNext = true;
    } else if (!theirKey) {
        // The responder's first envelope: its first send makes a ratchet step to this key.
        theirKey = envelope.ratchetKey;
        stepNext = true;
    }
    // A number below recvN without a kept key was already opened, or its key was dropped for room.
    if (envelope.n < recvN) {
        fail(E2EError::cannotDecrypt);
    }
    // With recvN 2 and n 5, the keys of 2, 3 and 4 are kept, the step below gives the key of 5,
    // and recvN becomes 6.
    skip(chain, envelope.n);
    if (!recvChain) {
        fail(E2EError::noSession);
    }
    E2ECrypto::ChainStep stepped = E2ECrypto::step(*recvChain);
    crypto::Bytes plaintext = E2ECrypto::open(envelope.sealed, stepped.message, aad);
    recvChain = std::move(stepped.chain);
    recvN = envelope.n + 1;
    heard();
    return plaintext;
}

void E2ESession::skip(crypto::ByteView chain, uint32_t to) {
    if (!recvChainID || !std::ranges::equal(chain, *recvChainID) || !recvChain || to <= recvN) {
        return;
    }
    // Checked before any step, so a huge counter costs no hashing. This bounds one gap; the
    // trimming below bounds the total across chains.
    if (int64_t{to} - int64_t{recvN} > static_cast<int64_t>(E2ECrypto::maximumSkipped)) {
        fail(E2EError::tooManySkipped);
    }
    for (; recvN < to; ++recvN) {
        E2ECrypto::ChainStep stepped = E2ECrypto::step(*recvChain);
        const std::string name = skippedName(chain, recvN);
        skipped[name] = std::move(stepped.message);
        skippedOrder.push_back(name);
        recvChain = std::move(stepped.chain);
    }
    // The newest keys are kept; a flood of gaps costs bounded memory.
    const std::size_t excess =
        skippedOrder.size() > E2ECrypto::maximumSkipped ? skippedOrder.size() - E2ECrypto::maximumSkipped : 0;
    // skippedOrder runs from oldest to newest, which the map's order by name does not show. With
    // three names too many, the first three leave both containers.
    for (std::size_t i = 0; i < excess; ++i) {
        skipped.erase(skippedOrder[i]);
    }
    skippedOrder.erase(skippedOrder.begin(), skippedOrder.begin() + static_cast<std::ptrdiff_t>(excess));
}

// Each envelope repeats the start until a message arrives on a chain other than the start's, which
// shows that the other side has the session. Called only after a message has opened, so a forged
// one cannot end the repeating.
void E2ESession::heard() {
    if (start && recvChainID != startID) {
        start.reset();
    }
}

} // namespace velmorin
