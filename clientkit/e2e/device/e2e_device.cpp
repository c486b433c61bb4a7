// Creating a device, its prekeys and what it publishes.
#include "clientkit/e2e/device/e2e_device.hpp"

#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "crypto/crypto_error.hpp"
#include "crypto/encoding/base64.hpp"
#include "crypto/pq/x_wing.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Rebuilds both key halves from the stored seed and turns a refused seed into badKey, so callers
// meet the encryption code's own error.
crypto::XWing::KeyPair prekeyPair(const crypto::Bytes& seed) {
    try {
        return crypto::XWing::keyPairFromSeed(seed);
    } catch (const crypto::CryptoError&) {
        fail(E2EError::badKey);
    }
}

bool holds(const std::vector<E2EDevice::Prekey>& list, uint32_t id) {
    return std::ranges::any_of(list, [&](const E2EDevice::Prekey& prekey) { return prekey.id == id; });
}

} // namespace

E2EDevice E2EDevice::make(std::string id, E2EDate now) {
    E2EDevice device;
    device.id = std::move(id);
    device.looked.emplace();
    device.identityKey = E2ECrypto::random(E2EIdentity::seedBytes);
    device.quantumIdentityKey = E2ECrypto::random(E2EIdentity::seedBytes);
    // With no prekeys yet this makes one at once. It must come before the batch so that the signed
    // prekey takes id 1.
    device.rotateSignedPrekey(now);
    device.makeOneTimePrekeys(oneTimeBatch, now);
    return device;
}

// Account 42 with device "a" gives "42/a". The number holds no slash, so the first slash ends it
// and two different pairs cannot share a key.
std::string E2EDevice::peerKey(int64_t account, std::string_view device) {
    return std::to_string(account) + "/" + std::string(device);
}

E2EIdentity E2EDevice::identity() const {
    return E2EIdentity(identityKey, quantumIdentityKey);
}

crypto::Bytes E2EDevice::identityPublic() const {
    try {
        return identity().publicKey();
    } catch (const E2EFailure&) {
        return {};
    }
}

uint32_t E2EDevice::takePrekeyID() {
    // Ids restart at 1 after the end of their range; one still held is skipped, or a start naming it
    // could be answered with the wrong key.
    for (;;) {
        const uint32_t candidate = nextPrekey;
        // The counter moves on even when the candidate is skipped: with 7 next and 7 still held,
        // the result is 8 and the counter stands at 9.
        nextPrekey = nextPrekey == UINT32_MAX ? 1 : nextPrekey + 1;
        if (candidate != 0 && !holds(signedPrekeys, candidate) && !holds(oneTimePrekeys, candidate)) {
            return candidate;
        }
    }
}

E2EDevice::Prekey E2EDevice::newPrekey(E2EDate now) {
    const uint32_t prekeyID = takePrekeyID();
    const crypto::XWing::KeyPair pair = crypto::XWing::generateKeyPair();
    // Only the secret key is kept, as the seed from which `prekeyPair` rebuilds the public key.
    return Prekey{prekeyID, crypto::Bytes(pair.secretKey.begin(), pair.secretKey.end()), now};
}

bool E2EDevice::rotateSignedPrekey(E2EDate now) {
    // Expired keys go first, so after 31 idle days the list is empty and the test below lets a new
    // key be made in the same call. Keys between 7 and 30 days old stay, so starts that name them
    // can still be answered.
    std::erase_if(signedPrekeys,
                  [&](const Prekey& prekey) { return now - prekey.made > oldPrekeyDays * secondsPerDay; });
    // At 6 days the current key stays; at exactly 7 it is replaced. A clock set back gives a
    // negative age, which also keeps it.
    if (!signedPrekeys.empty() && now - signedPrekeys.back().made < signedPrekeyDays * secondsPerDay) {
        return false;
    }
    signedPrekeys.push_back(newPrekey(now));
    return true;
}

void E2EDevice::makeOneTimePrekeys(int count, E2EDate now) {
    for (int i = 0; i < count; ++i) {
        // Each key is added before the next id is chosen, so the search for a free id sees it.
        oneTimePrekeys.push_back(newPrekey(now));
    }
    // 180 held plus 50 new make 230, so the 30 oldest are dropped; a start naming one of them then
    // fails with unknownPrekey.
    if (oneTimePrekeys.size() > oneTimeLimit) {
        oneTimePrekeys.erase(oneTimePrekeys.begin(),
                             oneTimePrekeys.end() - static_cast<std::ptrdiff_t>(oneTimeLimit));
    }
}

E2EPublish E2EDevice::publication(std::string name, std::optional<std::string> platform,
                                  std::optional<int> newOneTimePrekeys) const {
    const E2EIdentity signer = identity();
    if (signedPrekeys.empty()) {
        // Only a damaged state lacks a signed prekey; there is nothing to publish.
        fail(E2EError::badKey);
    }
    std::size_t first = 0;
    if (newOneTimePrekeys) {
        // A negative count is taken as 0 and publishes no one-time prekeys. With 120 held and 50
        // wanted, `first` is 70 and entries 70 to 119 go out. Comparing before subtracting keeps
        // the unsigned difference from wrapping.
        const auto wanted = static_cast<std::size_t>(std::max(0, *newOneTimePrekeys));
        first = oneTimePrekeys.size() > wanted ? oneTimePrekeys.size() - wanted : 0;
    }
    const Prekey& current = signedPrekeys.back();
    const crypto::Bytes currentKey = prekeyPair(current.seed).publicKey;
    // The signature covers the signed prekey's id together with its key; one-time prekeys go out
    // unsigned.
    E2EPublish out{
        .device = id,
        .name = std::move(name),
        .platform = std::move(platform),
        .identity = crypto::base64Encode(signer.publicKey()),
        .signedPrekey =
            E2EPrekey{.id = current.id,
                      .key = crypto::base64Encode(currentKey),
                      .signature = crypto::base64Encode(signer.sign(prekeyMessage(current.id, currentKey)))},
        .oneTimePrekeys = std::vector<E2EPrekey>{},
    };
    for (std::size_t i = first; i < oneTimePrekeys.size(); ++i) {
        out.oneTimePrekeys->push_back(
            E2EPrekey{.id = oneTimePrekeys[i].id,
                      .key = crypto::base64Encode(prekeyPair(oneTimePrekeys[i].seed).publicKey)});
    }
    return out;
}

crypto::Bytes E2EDevice::prekey(uint32_t prekeyID, E2EPrekeyKind kind) const {
    // The kind decides which list is searched, so a one-time id looked up as a signed prekey is
    // not found, although the numbering is shared.
    const auto& list = kind == E2EPrekeyKind::oneTime ? oneTimePrekeys : signedPrekeys;
    const auto found = std::ranges::find(list, prekeyID, &Prekey::id);
    if (found == list.end()) {
        fail(E2EError::unknownPrekey);
    }
    // Rebuilding the pair tests the stored seed, so a damaged one fails here with badKey.
    const crypto::XWing::KeyPair pair = prekeyPair(found->seed);
    return crypto::Bytes(pair.secretKey.begin(), pair.secretKey.end());
}

} // namespace velmorin
