// The device's dealings with other devices: applying fetched device lists, sealing one message for many
// devices, opening one message, and the queries over the peer records.
#include "clientkit/e2e/core/e2e_crypto.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/e2e/device/e2e_device.hpp"
#include "clientkit/e2e/safety/e2e_safety_number.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Decodes base64 and raises the error the caller chose when the text is bad, so each field can
// fail under its own code. The line after the check dereferences `bytes`, so `fail` must not
// return.
crypto::Bytes decodedOr(std::string_view text, E2EError error) {
    auto bytes = crypto::base64Decode(text);
    if (!bytes) {
        fail(error);
    }
    return std::move(*bytes);
}

} // namespace

// Brings the records of one account into line with its listing and returns what changed. Records
// missing from the listing are erased first, then listed devices are added or replaced; records of
// other accounts are not touched.
std::vector<E2EDevice::Change> E2EDevice::update(int64_t account, const std::vector<E2EDeviceKeys>& listed) {
    // Worked out before `looked` and `peers` are modified, since both feed the answer. A record
    // made by `open` also ends the first look: if `open` recorded device A of an account and the
    // first listing names A and B, B is reported as added, while A passes without a report if its
    // identity is the same.
    const bool firstLook =
        !(looked && looked->contains(account)) &&
        std::ranges::none_of(peers, [&](const auto& entry) { return entry.second.account == account; });
    if (!looked) {
        looked.emplace();
    }
    looked->insert(account);

    std::set<std::string> wanted;
    for (const E2EDeviceKeys& keys : listed) {
        // Every listed device counts as wanted, even one whose identity fails to decode below, so
        // a damaged entry does not erase the record already held.
        wanted.insert(peerKey(account, keys.device));
    }
    std::vector<Change> changes;
    for (auto it = peers.begin(); it != peers.end();) {
        if (it->second.account == account && !wanted.contains(it->first)) {
            changes.push_back({Change::Kind::removed, account, it->second.device, it->second.name});
            // `erase` invalidates the iterator, so the loop goes on from the one it returns. The
            // change above has to be built first, because it reads the record.
            it = peers.erase(it);
        } else {
            ++it;
        }
    }
    for (const E2EDeviceKeys& keys : listed) {
        // This device keeps no peer record of itself.
        if (keys.device == id) {
            continue;
        }
        const auto identity = crypto::base64Decode(keys.identity);
        if (!identity) {
            continue;
        }
        const std::string key = peerKey(account, keys.device);
        const auto found = peers.find(key);
        // With the same identity the whole record stays, session included. A device listed twice
        // with one identity is therefore reported at most once.
        if (found != peers.end() && found->second.identity == *identity) {
            continue;
        }
        const Change::Kind kind = found == peers.end() ? Change::Kind::added : Change::Kind::changed;
        // The new record starts without a session. For a changed identity this drops the session
        // made with the old one, so the next `seal` initiates afresh.
        peers[key] = Peer{account, keys.device, keys.name, *identity, std::nullopt};
        changes.push_back({kind, account, keys.device, keys.name});
    }
    // On a first look the records are stored all the same; only the report is withheld, as there
    // was nothing to compare with.
    return firstLook ? std::vector<Change>{} : changes;
}

// Encrypts the payload once and then wraps its content key separately for each recipient device,
// so another device costs one more envelope and not another copy of the body. One recipient with a
// bad or mismatched identity fails the whole call.
E2EDevice::Sealed E2EDevice::seal(const E2EPayload& payload, std::string to,
                                  const std::vector<Recipient>& devices) {
    Sealed out{.sealed = E2EBody::seal(payload)};
    const E2EIdentity self = identity();
    for (const Recipient& recipient : devices) {
        const E2EDeviceKeys& keys = recipient.keys;
        if (keys.device == id) {
            continue;
        }
        const crypto::Bytes listedIdentity = decodedOr(keys.identity, E2EError::badKey);
        const std::string key = peerKey(recipient.account, keys.device);
        const auto found = peers.find(key);
        // Works on a copy of the record, or on a new one built from the listing. If a later step
        // throws, this device's stored record is still as it was.
        Peer peer = found != peers.end()
                        ? found->second
                        : Peer{recipient.account, keys.device, keys.name, listedIdentity, std::nullopt};
        // A listed identity that differs from the recorded one is refused rather than adopted: only the
        // member-visible `update` may replace an identity, so the service cannot swap one in silently.
        if (peer.identity != listedIdentity) {
            fail(E2EError::badKey);
        }
        // A session is initiated only when the record has none; otherwise the existing one carries
        // on.
        if (!peer.session) {
            peer.session = E2ESession::initiate(self, keys);
        }
        const crypto::Bytes envelope = peer.session->encrypt(out.sealed.contentKey);
        out.send.envelopes.push_back(
            E2EEnvelope{.device = keys.device, .data = crypto::base64Encode(envelope)});
        // `encrypt` works on the session in the copy, so the copy has to be stored for the next
        // message to continue from it.
        peers[key] = std::move(peer);
    }
    out.send.to = std::move(to);
    out.send.body = crypto::base64Encode(out.sealed.body);
    out.send.commitment = crypto::base64Encode(out.sealed.commitment);
    return out;
}

// Opens in two stages: the envelope yields the content key, through a new or an existing session,
// and that key opens the body. All base64 is decoded before any state is looked at, so malformed
// text fails with badEnvelope and changes nothing.
E2EBody::Opened E2EDevice::open(const E2EMessage& message,
                                const std::optional<crypto::Bytes>& senderIdentity) {
    const crypto::Bytes envelopeData = decodedOr(message.envelope, E2EError::badEnvelope);
    const crypto::Bytes body = decodedOr(utf8Of(message.body), E2EError::badEnvelope);
    const crypto::Bytes commitment = decodedOr(message.commitment, E2EError::badEnvelope);
    const E2EEnvelopeData envelope = E2EEnvelopeData::parse(envelopeData);

    const std::string key = peerKey(message.fromNumber, message.fromDevice);
    const auto found = peers.find(key);
    // A copy; `peers` is written only at the end.
    std::optional<Peer> record = found != peers.end() ? std::optional(found->second) : std::nullopt;
    // A start is answered only if it is new: there is no session yet, or its chain id differs from
    // the `startID` of the session held. A message that repeats the start of the current session
    // goes to the other branch and is opened by that session.
    const bool answerableStart =
        envelope.start && (!record || !record->session ||
                           record->session->startID != E2ECrypto::chainID(envelope.start->signedCiphertext));
    crypto::Bytes contentKey;
    if (answerableStart) {
        // The recorded identity wins over the one the service names: a server that could supply the
        // sender's identity could otherwise start a session in the sender's name. A device new to an
        // account this state already knows must first appear in the account's fetched listing, which
        // tells the member; only the very first contact takes the identity the service names.
        const bool knownAccount = (looked && looked->contains(message.fromNumber)) ||
                                  std::ranges::any_of(peers, [&](const auto& entry) {
                                      return entry.second.account == message.fromNumber;
                                  });
        const std::optional<crypto::Bytes> sender =
            record ? std::optional(record->identity) : (knownAccount ? std::nullopt : senderIdentity);
        if (!sender) {
            fail(E2EError::noSession);
        }
        // Filled in by `lookup` while `respond` runs, because only then is it known whether a
        // one-time prekey was asked for.
        std::optional<uint32_t> usedOneTime;
        auto lookup = [&](uint32_t prekeyID, E2EPrekeyKind kind) {
            if (kind == E2EPrekeyKind::oneTime) {
                usedOneTime = prekeyID;
            }
            return prekey(prekeyID, kind);
        };
        E2ESession::Responded responded = E2ESession::respond(identity(), *sender, envelope, lookup);
        // Runs after `respond` has returned, so a start that makes it throw does not use up the
        // prekey.
        if (usedOneTime) {
            // Used once, gone: a second start naming it must fail.
            std::erase_if(oneTimePrekeys, [&](const Prekey& prekey) { return prekey.id == *usedOneTime; });
        }
        if (!record) {
            record = Peer{message.fromNumber, message.fromDevice, "", *sender, std::nullopt};
        }
        record->session = std::move(responded.session);
        contentKey = std::move(responded.plaintext);
    } else {
        // Reached without a session only when the envelope carries no start, so there is nothing
        // to build one from.
        if (!record || !record->session) {
            fail(E2EError::noSession);
        }
        E2ESession copy = *record->session;
        contentKey = copy.open(envelope);
        record->session = std::move(copy);
    }
    E2EBody::Opened opened = E2EBody::open(body, contentKey, commitment);
    // Stored only once the body has opened; a body that fails leaves the peer's stored record and
    // session as they were.
    peers[key] = std::move(*record);
    return opened;
}

// Returns copies ordered by device id, so the result does not depend on how the map orders its
// keys. An unknown account gives an empty list.
std::vector<E2EDevice::Peer> E2EDevice::devices(int64_t account) const {
    std::vector<Peer> out;
    for (const auto& [key, peer] : peers) {
        if (peer.account == account) {
            out.push_back(peer);
        }
    }
    std::ranges::stable_sort(out, {}, &Peer::device);
    return out;
}

// A record alone is not enough: `update` creates records without a session, and those answer false
// here.
bool E2EDevice::hasSession(int64_t account, std::string_view device) const {
    const auto found = peers.find(peerKey(account, device));
    return found != peers.end() && found->second.session.has_value();
}

// Takes the other side's identities from the stored records, in device order, and this side's from
// the caller. It reflects the last applied state and fetches nothing.
std::string E2EDevice::safetyNumber(int64_t me, const std::vector<crypto::Bytes>& myDevices,
                                    int64_t with) const {
    std::vector<crypto::Bytes> theirs;
    for (const Peer& peer : devices(with)) {
        theirs.push_back(peer.identity);
    }
    return E2ESafetyNumber::make(me, myDevices, with, theirs);
}

} // namespace velmorin
