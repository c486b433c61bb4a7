#pragma once
// What the session needs of the account's end-to-end encryption client. The default stands for a
// session without one (the server lacks "e2e", or encryption could not start): it opens nothing and
// knows no keys, so encrypted messages are dropped as they would be without a client.
#include "clientkit/e2e/client/e2e_states.hpp"
#include "clientkit/e2e/store/e2e_claim.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"
#include "protocol/records/encryption/e2e_received.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmorin {

// How one encrypted send ended: the server's answer to it, a sentence for the member when it could not
// go, or word that the message is to go in the clear instead.
struct EncryptedSend {
    struct Failed {
        std::string text;
        // The account the recipient's name leads to now, when the keys were listed for another account
        // than the conversation's.
        std::optional<int64_t> nameLeadsTo;
    };
    struct Plain {};
    std::variant<ServerMessage, Failed, Plain> outcome;
};

// A change in the devices of another account, found while fetching its keys.
struct EncryptionDeviceChange {
    enum class Kind { added, changed, removed };
    Kind kind = Kind::added;
    int64_t account = 0;
    std::string device;
    std::string name;
    // A message from this device waits to be shown right after the member is told of the change.
    bool beforeMessage = false;
    bool operator==(const EncryptionDeviceChange&) const = default;
};

// What the link tells the session. Each runs on the session's thread; the session's own hooks hold
// it weakly.
struct EncryptionHooks {
    // An opened message (or a control between the member's own devices) and whether it came live.
    std::function<void(const E2EReceived& received, bool live)> deliver;
    // A message that could not be opened on this device.
    std::function<void(const E2EMessage& message)> failed;
    // Another account's devices changed; its name as the key server spelled it.
    std::function<void(const std::string& name, const EncryptionDeviceChange& change)> devicesChanged;
    // A device newly added to the member's own account: its id and name.
    std::function<void(const std::string& device, const std::string& name)> ownDeviceAdded;
};

class EncryptionLink {
public:
    // Called with the member number behind the name when keys came back, nothing otherwise.
    using KeysChecked = std::function<void(std::optional<int64_t> number)>;
    // One tagged request: the reply, or nothing when there is no connection or it was torn down.
    using Ask = std::function<void(const ClientMessage&, std::function<void(std::optional<ServerMessage>)>)>;

    virtual ~EncryptionLink() = default;
    // Whether an encryption client runs for the signed-on account.
    virtual bool running() const { return false; }
    // The account and the lower-cased host the client was made for.
    virtual int64_t account() const { return 0; }
    virtual std::string host() const { return {}; }
    // This device's id among the member's devices.
    virtual std::string deviceID() const { return {}; }
    // The kinds of stored document ("device", "history") that could not be opened when the client was
    // made and were moved aside; "device" means this device has a new identity.
    virtual std::vector<std::string> setAsideAtStart() const { return {}; }
    // The name of the own device whose grant gave this device the history key in this run.
    virtual std::optional<std::string> historyKeyFrom() const { return std::nullopt; }
    // The member renamed the account and the session followed: the account's store is known under the
    // new name's keyring account from now on.
    virtual void followRename(const std::string& to) { (void)to; }
    // Opens encrypted IMs and shows them; `live` for one pushed just now, not for those kept for the
    // member while signed off.
    virtual void receive(const std::vector<E2EMessage>& messages, bool live) { (void)messages, (void)live; }
    // The devices of the member with this number changed.
    virtual void devicesChanged(int64_t number) { (void)number; }
    // Seals an IM for the recipient's devices and the member's own and hands it to the server; `done`
    // runs once, on the session's thread. Only called while running().
    virtual void send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
                      const std::string& myName, std::function<void(EncryptedSend)> done) {
        (void)payload, (void)to, (void)number, (void)myName;
        done(EncryptedSend{EncryptedSend::Plain{}});
    }
    // Keeps a sent IM, as the server confirmed it, in the encrypted history. `number` is 0 when unknown.
    virtual void remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                          int64_t number, const std::string& myName) {
        (void)payload, (void)id, (void)at, (void)to, (void)number, (void)myName;
    }
    // Fetches a member's keys and refreshes what is known of them.
    virtual void checkKeys(const std::string& name, KeysChecked done) { (void)name, (void)done; }
    // Looks the member's own listing up afresh, so that a device the server added since is announced
    // whether or not the server said so; `done` runs when the answer is in (or none came).
    virtual void checkOwnDevices(const std::string& myName, std::function<void()> done) {
        (void)myName;
        done();
    }

    // Keys and status, from the cache: no request is made.
    virtual E2EStatus status(int64_t number) const {
        (void)number;
        return E2EStatus::unknown;
    }
    virtual std::optional<std::string> safetyNumber(int64_t number) const {
        (void)number;
        return std::nullopt;
    }
    // Publishes this device's keys; true when the server took them.
    virtual void publish(const std::string& name, const std::string& platform,
                         std::function<void(bool)> done) {
        (void)name, (void)platform;
        done(false);
    }
    // The history kept on this device, oldest first.
    virtual void recent(std::function<void(std::vector<E2EReceived>)> done) { done({}); }

    // The history shared between the member's devices.
    virtual void startHistory(const std::string& myName, std::function<void(E2EHistoryState)> done) {
        (void)myName;
        done(E2EHistoryState::unavailable);
    }
    virtual void askForHistoryKey(const std::string& myName, const std::string& deviceName,
                                  std::function<void(bool)> done) {
        (void)myName, (void)deviceName;
        done(false);
    }
    virtual void approve(const std::string& device, const std::string& myName,
                         std::function<void(bool)> done) {
        (void)device, (void)myName;
        done(false);
    }
    // Takes a history key handed over by another own device, unless one is held.
    virtual void apply(const E2EControl& control, std::function<void()> done) {
        (void)control;
        done();
    }
    // Whether the history key is held; a failed read counts as not.
    virtual void holdsHistoryKey(std::function<void(bool)> done) { done(false); }
    virtual bool syncsHistory() const { return false; }
    virtual void setSyncsHistory(bool on, std::function<void()> done) {
        (void)on;
        done();
    }
    // One pass: the entries new to this device, oldest first.
    virtual void syncHistory(std::function<void(std::vector<E2EReceived>)> done) { done({}); }
    virtual void makeBackupPhrase(std::function<void(std::optional<std::string>)> done) {
        done(std::nullopt);
    }
    virtual void restore(const std::string& phrase, std::function<void(bool)> done) {
        (void)phrase;
        done(false);
    }
};

// What the session gives a link it asks for at a welcome.
struct EncryptionStart {
    int64_t account = 0;
    // In lower case.
    std::string host;
    // The name typed at this sign-on, which the account's store must be shown to be opened under.
    E2EClaim claim;
    EncryptionLink::Ask ask;
    EncryptionHooks hooks;
};

// Makes the account's link; `done` gets it, or the sentence of why encryption could not start, on
// the session's thread.
class EncryptionFactory {
public:
    using Made = std::variant<std::shared_ptr<EncryptionLink>, std::string>;
    virtual ~EncryptionFactory() = default;
    virtual void make(EncryptionStart start, std::function<void(Made)> done) = 0;
};

} // namespace velmorin
