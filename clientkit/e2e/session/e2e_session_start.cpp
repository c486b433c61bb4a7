// Starting a session: the initiator encapsulates to the responder's prekeys and signs what it did; the
// responder checks the signature, decapsulates and arrives at the same keys.
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/e2e/session/e2e_session.hpp"
#include "crypto/encoding/base64.hpp"
#include "crypto/pq/x_wing.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"

namespace velmorin {
namespace {

crypto::Bytes decodedOrBadKey(std::string_view text) {
    auto bytes = crypto::base64Decode(text);
    if (!bytes) {
        fail(E2EError::badKey);
    }
    return std::move(*bytes);
}

crypto::Bytes joined(crypto::ByteView first, crypto::ByteView second) {
    crypto::Bytes out(first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

} // namespace

// The resulting session can send at once but has no receiving chain; open creates one when the
// first reply brings a KEM ciphertext.
E2ESession E2ESession::initiate(const E2EIdentity& identity, const E2EDeviceKeys& keys) {
    const crypto::Bytes responder = decodedOrBadKey(keys.identity);
    if (responder.size() != static_cast<std::size_t>(E2ELimits::identityBytes)) {
        fail(E2EError::badKey);
    }
    const crypto::Bytes signedKey = decodedOrBadKey(keys.signedPrekey.key);
    if (!keys.signedPrekey.signature) {
        fail(E2EError::badKey);
    }
    const crypto::Bytes prekeySignature = decodedOrBadKey(*keys.signedPrekey.signature);
    // The signature covers the id along with the key, so a valid key published under a different
    // id is refused too. This comes before encapsulation, so no secret is made for an unverified
    // key.
    if (!E2EIdentity::isValid(prekeySignature, prekeyMessage(keys.signedPrekey.id, signedKey), responder)) {
        fail(E2EError::badSignature);
    }
    const crypto::XWing::Encapsulation first = crypto::XWing::encapsulate(E2ECrypto::kemPublicKey(signedKey));
    crypto::Bytes secrets(first.sharedSecret.begin(), first.sharedSecret.end());

    E2EStart start{.signedPrekey = keys.signedPrekey.id, .signedCiphertext = first.ciphertext};
    if (keys.oneTimePrekey) {
        // The one-time prekey's signature is not read: the key only adds forward secrecy.
        const crypto::Bytes oneTimeKey = decodedOrBadKey(keys.oneTimePrekey->key);
        // In an envelope id 0 says that there is no one-time ciphertext. With a real key under id
        // 0, parse would read the second ciphertext's bytes as the signature.
        if (keys.oneTimePrekey->id == 0) {
            fail(E2EError::badKey);
        }
        const crypto::XWing::Encapsulation second =
            crypto::XWing::encapsulate(E2ECrypto::kemPublicKey(oneTimeKey));
        // The signed prekey's secret comes first and the one-time secret second. respond joins
        // them in the same order, as another order would derive different keys.
        secrets.insert(secrets.end(), second.sharedSecret.begin(), second.sharedSecret.end());
        start.oneTimePrekey = keys.oneTimePrekey->id;
        start.oneTimeCiphertext = second.ciphertext;
    }

    const crypto::Bytes initiator = identity.publicKey();
    E2ECrypto::KeyPair derived = E2ECrypto::startKeys(secrets, initiator, responder);
    crypto::XWing::KeyPair ratchetKey = crypto::XWing::generateKeyPair();
    // Signed last, when both ids, the ciphertexts and the ratchet key are settled. The ratchet key
    // is not part of the start but travels in the envelope's ratchetKey, where respond takes it
    // for the check.
    start.signature = identity.sign(startTranscript(start, responder, ratchetKey.publicKey));

    E2ESession session;
    // The initiator's identity comes first on both sides, whoever is sending, so both build the
    // same associated data.
    session.associated = joined(initiator, responder);
    session.root = std::move(derived.root);
    // The one derived chain is the initiator's sending chain here and the responder's receiving
    // chain in respond.
    session.sendChain = std::move(derived.chain);
    // Taken from the ciphertext before start is moved into the session on the next line.
    session.startID = E2ECrypto::chainID(start.signedCiphertext);
    session.start = std::move(start);
    // Needed by open to decapsulate the responder's first ratchet step.
    session.ourKey = crypto::Bytes(ratchetKey.secretKey.begin(), ratchetKey.secretKey.end());
    session.ourPublic = std::move(ratchetKey.publicKey);
    return session;
}

// Rebuilds the initiator's keys from the start and opens the envelope with them. The session has
// no sending chain when it is returned; open has stored the initiator's ratchet key and set
// stepNext, so the first encrypt makes the chain.
E2ESession::Responded E2ESession::respond(const E2EIdentity& identity, crypto::ByteView from,
                                          const E2EEnvelopeData& envelope, const PrekeyLookup& prekeys) {
    if (!envelope.start) {
        fail(E2EError::noSession);
    }
    const E2EStart& start = *envelope.start;
    const crypto::Bytes responder = identity.publicKey();
    // Nothing is looked up or decapsulated for a start its sender did not sign.
    if (!E2EIdentity::isValid(start.signature, startTranscript(start, responder, envelope.ratchetKey),
                              from)) {
        fail(E2EError::badSignature);
    }
    const crypto::SecretBytes first = crypto::XWing::decapsulate(
        prekeys(start.signedPrekey, E2EPrekeyKind::signedPrekey), start.signedCiphertext);
    crypto::Bytes secrets(first.begin(), first.end());
    // parse sets this ciphertext only for a nonzero id, so the lookup never asks for one-time
    // prekey 0 in a parsed envelope.
    if (start.oneTimeCiphertext) {
        const crypto::SecretBytes second = crypto::XWing::decapsulate(
            prekeys(start.oneTimePrekey, E2EPrekeyKind::oneTime), *start.oneTimeCiphertext);
        secrets.insert(secrets.end(), second.begin(), second.end());
    }
    E2ECrypto::KeyPair derived = E2ECrypto::startKeys(secrets, from, responder);

    Responded out;
    E2ESession& session = out.session;
    session.associated = joined(from, responder);
    session.root = std::move(derived.root);
    session.startID = E2ECrypto::chainID(start.signedCiphertext);
    session.recvChain = std::move(derived.chain);
    // Lets open treat the envelope as one on the current chain, without a ratchet step. It need
    // not be message 0: if message 2 arrives first, open keeps the keys of 0 and 1 for later.
    session.recvChainID = session.startID;
    // No copy is needed although open changes fields as it goes: if it throws, this new session is
    // discarded with out.
    out.plaintext = session.open(envelope);
    return out;
}

} // namespace velmorin
