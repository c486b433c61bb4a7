#pragma once
// This installation's whole encryption state for one account on one server: the identity seeds, the X-Wing
// prekeys and their numbering, the session with every remote device, and the accounts whose device lists
// were looked at. A plain value that the store hands to one operation at a time.
#include "clientkit/e2e/body/e2e_body.hpp"
#include "clientkit/e2e/core/e2e_date.hpp"
#include "clientkit/e2e/identity/e2e_identity.hpp"
#include "clientkit/e2e/session/e2e_session.hpp"
#include "crypto/bytes.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"
#include "protocol/records/encryption/e2e_send.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmorin {

struct E2EDevice {
    static constexpr double signedPrekeyDays = 7;
    static constexpr double oldPrekeyDays = 30;
    static constexpr int oneTimeBatch = 50;
    static constexpr std::size_t oneTimeLimit = 200;
    static constexpr double secondsPerDay = 86400;

    struct Prekey {
        uint32_t id = 0;
        // The X-Wing key's 32-byte seed; the key pair is rebuilt from it when needed.
        crypto::Bytes seed;
        E2EDate made;
        friend bool operator==(const Prekey&, const Prekey&) = default;
    };

    struct Peer {
        int64_t account = 0;
        std::string device;
        // Empty when the record was made from an incoming session start.
        std::string name;
        crypto::Bytes identity;
        std::optional<E2ESession> session;
        friend bool operator==(const Peer&, const Peer&) = default;
    };

    struct Change {
        enum class Kind { added, changed, removed };
        Kind kind = Kind::added;
        int64_t account = 0;
        std::string device;
        std::string name;
        // Set by the client when a message from this device, held back until the listing was fetched,
        // follows the change: the member is told of the change before that message shows.
        bool beforeMessage = false;
        friend bool operator==(const Change&, const Change&) = default;
    };

    struct Sealed {
        E2ESend send;
        E2EBody::Sealed sealed;
    };

    // One device to seal for: its account and its keys as the service lists them.
    struct Recipient {
        int64_t account = 0;
        E2EDeviceKeys keys;
    };

    std::string id;
    crypto::Bytes identityKey;
    crypto::Bytes quantumIdentityKey;
    // Oldest first; the last is the one published.
    std::vector<Prekey> signedPrekeys;
    std::vector<Prekey> oneTimePrekeys;
    // Signed and one-time prekeys share this numbering; never 0, which means "no one-time prekey".
    uint32_t nextPrekey = 1;
    // By peer key, "account/device".
    std::map<std::string, Peer> peers;
    // Absent counts as empty.
    std::optional<std::set<int64_t>> looked;

    // A complete new state: identity, signed prekey 1 and one-time prekeys 2 to 51.
    static E2EDevice make(std::string id, E2EDate now);
    static std::string peerKey(int64_t account, std::string_view device);

    // The 1984-byte identity public key, or empty when the stored seeds are damaged.
    crypto::Bytes identityPublic() const;
    // Drops signed prekeys older than 30 days and makes a new one when the current one is 7 days old;
    // true when one was made.
    bool rotateSignedPrekey(E2EDate now);
    void makeOneTimePrekeys(int count, E2EDate now);
    // What the device publishes: the current signed prekey, signed, and all one-time prekeys or the newest
    // `newOneTimePrekeys` of them.
    E2EPublish publication(std::string name, std::optional<std::string> platform,
                           std::optional<int> newOneTimePrekeys = std::nullopt) const;

    // Applies an account's fetched device list; the changes to tell the member (removals first), none on
    // the first look at an account.
    std::vector<Change> update(int64_t account, const std::vector<E2EDeviceKeys>& devices);
    // Seals one body for every listed device but this one. A device whose recorded identity differs from
    // the listed one is refused with badKey: identities change only through `update`.
    Sealed seal(const E2EPayload& payload, std::string to, const std::vector<Recipient>& devices);
    // Opens one message. The recorded identity of the sending device wins; `senderIdentity` (the identity
    // the service names) counts only at the first contact with an account: a device this state has no
    // record of, of an account it has records of or looked at, fails with noSession until `update` lists it.
    E2EBody::Opened open(const E2EMessage& message, const std::optional<crypto::Bytes>& senderIdentity);

    // One account's records, by device id.
    std::vector<Peer> devices(int64_t account) const;
    bool hasSession(int64_t account, std::string_view device) const;
    std::string safetyNumber(int64_t me, const std::vector<crypto::Bytes>& myDevices, int64_t with) const;

    friend bool operator==(const E2EDevice&, const E2EDevice&) = default;

private:
    E2EIdentity identity() const;
    // The X-Wing seed of a held prekey: unknownPrekey when none has the id, badKey when its seed is refused.
    crypto::Bytes prekey(uint32_t prekeyID, E2EPrekeyKind kind) const;
    // The next free id: never 0, and never one still held, since lookups must find one prekey per id.
    uint32_t takePrekeyID();
    Prekey newPrekey(E2EDate now);
};

} // namespace velmorin
