#pragma once
// Two devices' worth of keys for the session tests: an initiator identity, a responder identity with a
// signed and a one-time prekey, the published keys the initiator reads, and a prekey lookup that counts
// its calls (to show what happened before it was asked).
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/e2e/session/e2e_session.hpp"
#include "crypto/encoding/base64.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/random/secure_random.hpp"

namespace velmorin::e2etest {

inline E2EIdentity freshIdentity() {
    return E2EIdentity(crypto::randomBytes(32), crypto::randomBytes(32));
}

inline crypto::Bytes xwingPublic(const crypto::Bytes& seed) {
    return crypto::XWing::keyPairFromSeed(seed).publicKey;
}

struct SessionFixture {
    E2EIdentity alice = freshIdentity();
    E2EIdentity bob = freshIdentity();
    crypto::Bytes signedSeed = crypto::randomBytes(32);
    crypto::Bytes oneTimeSeed = crypto::randomBytes(32);
    static constexpr uint32_t signedID = 7;
    static constexpr uint32_t oneTimeID = 9;
    int lookups = 0;

    E2EDeviceKeys bobKeys(bool withOneTime = true) const {
        const crypto::Bytes signedKey = xwingPublic(signedSeed);
        E2EDeviceKeys keys{.device = "BOB-1",
                           .name = "Bob's desk",
                           .identity = crypto::base64Encode(bob.publicKey()),
                           .signedPrekey = {.id = signedID,
                                            .key = crypto::base64Encode(signedKey),
                                            .signature = crypto::base64Encode(
                                                bob.sign(prekeyMessage(signedID, signedKey)))}};
        if (withOneTime) {
            keys.oneTimePrekey =
                E2EPrekey{.id = oneTimeID, .key = crypto::base64Encode(xwingPublic(oneTimeSeed))};
        }
        return keys;
    }

    E2ESession::PrekeyLookup lookup() {
        return [this](uint32_t id, E2EPrekeyKind kind) {
            ++lookups;
            if (kind == E2EPrekeyKind::signedPrekey && id == signedID) {
                return signedSeed;
            }
            if (kind == E2EPrekeyKind::oneTime && id == oneTimeID) {
                return oneTimeSeed;
            }
            fail(E2EError::unknownPrekey);
        };
    }

    // Alice starts, sends `first`, and Bob answers the start.
    struct Pair {
        E2ESession alice;
        E2ESession bob;
    };
    Pair started(bool withOneTime = true) {
        E2ESession a = E2ESession::initiate(alice, bobKeys(withOneTime));
        const crypto::Bytes envelope = a.encrypt(crypto::asBytes("first"));
        auto responded =
            E2ESession::respond(bob, alice.publicKey(), E2EEnvelopeData::parse(envelope), lookup());
        return {std::move(a), std::move(responded.session)};
    }
};

} // namespace velmorin::e2etest
