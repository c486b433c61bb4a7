#pragma once
// One account's end-to-end encryption client on one server: publishes this device's keys, caches other
// accounts' device keys, seals and sends IMs, opens delivered ones and keeps the history the member's
// devices share. It reaches the server only through the `ask` function it is given, so the session stays
// the one owner of the connection.
//
// Every store transaction runs on the client's own worker thread, because the vault lock may be held by
// another process; results come back to the main thread in the order the transactions were started.
// Completions run on the main thread. Dropping the client cancels what it still had in flight: their
// completions never run.
#include "clientkit/e2e/client/e2e_states.hpp"
#include "clientkit/e2e/device/e2e_device.hpp"
#include "clientkit/e2e/store/e2e_claim.hpp"
#include "clientkit/e2e/store/e2e_store.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"
#include "protocol/records/encryption/e2e_received.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace velmorin {

class SerialQueue;

class E2EClient : public std::enable_shared_from_this<E2EClient> {
public:
    // One tagged request: the reply with the same tag, or nothing when there is no connection or it
    // was torn down while waiting.
    using Reply = std::function<void(std::optional<ServerMessage>)>;
    using Ask = std::function<void(const ClientMessage&, Reply)>;

    struct Setup {
        int64_t account = 0;
        // As the server was named; the store's name uses it in lower case.
        std::string host;
        E2EVault vault;
        // The store opens only when it is shown to be the claim's: never on the welcome's number alone.
        E2EClaim claim;
        Ask ask;
        // Tests fix the clock; the default reads the system clock.
        E2EStore::Clock clock = {};
    };

    // The client, or the sentence of why encryption could not start.
    using Made = std::variant<std::shared_ptr<E2EClient>, std::string>;

    // The result of one send.
    struct Sent {
        struct Failed {
            std::string text;
            // The account the name's keys were listed for when that is not the one asked for: the name
            // leads to another account now.
            std::optional<int64_t> nameLeadsTo;
        };
        struct Plain {};
        std::variant<ServerMessage, Failed, Plain> outcome;
    };

    struct AccountKeys {
        int64_t number = 0;
        std::vector<E2EDeviceKeys> devices;
    };

    static constexpr std::string_view unreachableText = "Couldn't reach the server.";
    static constexpr std::string_view badKeysText = "Their keys didn't check out, so it wasn't sent.";
    static constexpr std::string_view notConnectedText = "Not connected.";
    static constexpr std::string_view downgradeText =
        "They can't receive encrypted IMs any more, so it wasn't sent. Send it again to send it unencrypted.";
    // A refill of one-time prekeys happens when the server holds fewer than this many.
    static constexpr int64_t refillBelow = 20;

    // Opens or creates this device's state (one transaction on the worker) once the store is shown to be
    // the claim's, and records the account for notification-time opening; `done` gets the client, or the
    // store's failure or the sentence of why the store isn't the claim's (nothing of it read).
    static void make(Setup setup, std::function<void(Made)> done);

    ~E2EClient();
    E2EClient(const E2EClient&) = delete;
    E2EClient& operator=(const E2EClient&) = delete;

    int64_t account() const { return account_; }
    const std::string& host() const { return host_; }
    const E2EStore& store() const { return store_; }
    const std::string& deviceID() const { return deviceID_; }
    // The kinds of document ("device", "history") that were there at the start but could not be opened
    // and were moved aside: a "device" among them means this device now has a new identity.
    const std::vector<std::string>& setAsideAtStart() const { return setAsideAtStart_; }
    // The member's rename that the session followed: the store is recorded under the new name's keyring
    // account too, on the worker; the log says so when another store here holds that name.
    void followRename(const std::string& to);

    // Told of changes in another account's device list: the account's name as the server spells it.
    std::function<void(const std::string& name, const E2EDevice::Change&)> onDevicesChanged;
    // Told of each device newly added to the member's own account, or listed there with new keys: its
    // id and name.
    std::function<void(const std::string& device, const std::string& name)> onOwnDeviceAdded;

    // Keys (e2e_client_keys.cpp).

    // Rotates the signed prekey, publishes every key, keeps the fetch token and refills one-time prekeys;
    // true when the server acknowledged the first publication.
    void publish(std::string name, std::optional<std::string> platform, std::function<void(bool)> done);
    // Asks the server for an account's devices and applies them to the cache and the device state. With
    // a number, a listing for another account is refused: nothing is taken from it and `done` gets nothing.
    void fetchKeys(const std::string& name, std::function<void(std::optional<AccountKeys>)> done);
    void fetchKeys(const std::string& name, std::optional<int64_t> number,
                   std::function<void(std::optional<AccountKeys>)> done);
    // Marks an account's cached keys stale, so the next lookup asks the server.
    void devicesChanged(int64_t number);
    // The safety number with an account, from the cache; absent when no devices of it are cached.
    std::optional<std::string> safetyNumber(int64_t with);

    // Sending and receiving (e2e_client_messages.cpp).

    void send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
              const std::string& myName, std::function<void(Sent)> done);
    // Keeps a sent IM, as the server confirmed it, in this device's history.
    void remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                  int64_t number, const std::string& myName);
    // This device's history, oldest first (empty when the store cannot be read).
    void recent(std::function<void(std::vector<E2EReceived>)> done);
    // Opens a delivered batch after every batch handed in before it, then acknowledges it. `failed` gets
    // each message that does not open; a message that could not be kept for a storage reason gets
    // neither callback and is left unacknowledged, so the server delivers it again.
    void receive(std::vector<E2EMessage> messages, std::function<void(const E2EReceived&)> deliver,
                 std::function<void(const E2EMessage&)> failed);
    E2EStatus status(int64_t number) const;

    // History (e2e_client_history*.cpp).

    // Decides this device's history state at sign-on; the first device of an account makes the key.
    void startHistory(const std::string& myName, std::function<void(E2EHistoryState)> done);
    void askForHistoryKey(const std::string& myName, const std::string& deviceName,
                          std::function<void(bool)> done);
    // Seals the history key for one device of the member's own account, as the server lists it now.
    void approve(const std::string& device, const std::string& myName, std::function<void(bool)> done);
    // Takes the key from a grant meant for this device (or for any), unless a key is held. Only a grant
    // this client received from an own device in the account's listing counts; any other is logged and
    // ignored.
    void apply(const E2EControl& control, std::function<void()> done = {});
    // The name of the own device whose grant gave this device its history key in this run.
    const std::optional<std::string>& historyKeyFrom() const { return historyKeyFrom_; }
    void setSyncsHistory(bool on, std::function<void()> done = {});
    // Reads from the store whether a history key is held; a failed read counts as none.
    void readsHistoryKey(std::function<void(bool)> done);
    // The switch is on and a key is held; refreshed after every transaction, so it is cheap to read.
    bool syncsHistory() const { return syncsHistory_; }
    bool holdsHistoryKey() const { return holdsHistoryKey_; }
    // One pass: uploads pending entries, fetches new chunks and gives the entries new to this device.
    void syncHistory(std::function<void(std::vector<E2EReceived>)> done);
    void makeBackupPhrase(std::function<void(std::optional<std::string>)> done);
    // True once the backup's key is stored on this device.
    void restore(const std::string& phrase, std::function<void(bool)> done);

    static constexpr std::size_t historyKeyBytes = 32;
    // Kept in history for a week; older entries are neither stored nor uploaded.
    static constexpr int64_t historyMilliseconds = 7LL * 24 * 3600 * 1000;

    // How a transaction ended. A storage failure (keyring, disk) is told apart from the encryption's own,
    // because only the latter means a message cannot be opened.
    enum class Failure { none, encryption, storage };
    template <typename T> struct Transacted {
        std::optional<T> value;
        Failure failure = Failure::none;
    };

private:
    E2EClient(Setup setup, std::string deviceID, crypto::Bytes identityPublic);

    // The keys of an account and whether this device held records of it just before the lookup.
    struct Lookup {
        AccountKeys keys;
        bool hadRecords = false;
    };
    void refillPrekeys(std::string name, std::optional<std::string> platform, E2EDate now,
                       std::function<void(bool)> done);
    // No answer, the server's refusal with its own words, or a listing for another account than asked.
    struct LookupFailure {
        enum class Kind { unreachable, refused, otherAccount } kind;
        std::string refusal;
        // For otherAccount: the account the listing came back for.
        std::optional<int64_t> listed;
        // Whether the server may answer otherwise later: also a refusal, which a message to open waits out.
        bool passing() const { return kind != Kind::otherAccount; }
    };
    using Looked = std::variant<Lookup, LookupFailure>;
    struct LookupFor {
        // The account the name is known to belong to, when it is.
        std::optional<int64_t> number;
        // The device whose message waits for this listing: its changes are marked beforeMessage.
        std::optional<std::string> heldDevice;
    };
    void lookUp(const std::string& name, const LookupFor& asked, std::function<void(Looked)> done);
    void currentKeys(const std::string& name, std::optional<int64_t> number,
                     std::function<void(Looked)> done);

    // What one send is sealed for, and how many attempts it still has.
    struct SendPlan;
    struct ReceiveBatch;
    void attemptSend(std::shared_ptr<SendPlan> plan);
    void sealAndSend(std::shared_ptr<SendPlan> plan, const Lookup& theirs, const Lookup& mine);
    // A send sealed for one device of the member's own account alone (a history-key grant).
    void sendGrant(const E2EPayload& payload, const std::string& device, const std::string& myName,
                   std::function<void(Sent)> done);
    void openNext(std::shared_ptr<ReceiveBatch> batch);
    // How one delivered message ended: shown, failed to open (the member is told), refused for good, or
    // left unacknowledged for the server to deliver again. All but the last are acknowledged.
    enum class Outcome { delivered, failed, ignored, redeliver };
    void checkGrant(const E2EMessage& message, const E2EReceived& received,
                    std::function<void(Outcome, const std::optional<E2EReceived>&)> finish);
    void openOne(const E2EMessage& message, const std::optional<crypto::Bytes>& identity,
                 std::function<void(Transacted<E2EReceived>)> done);
    void readHistoryKey(std::function<void(Transacted<std::optional<crypto::Bytes>>)> done);
    struct SyncPass;
    void uploadNext(std::shared_ptr<SyncPass> pass);
    void listChunks(std::shared_ptr<SyncPass> pass);
    void fetchNext(std::shared_ptr<SyncPass> pass);
    void merge(std::shared_ptr<SyncPass> pass);
    int64_t nowMilliseconds() const;

private:
    // What a transaction saw of the history switch, to answer syncsHistory without the store.
    struct Snapshot {
        bool read = false;
        bool holdsKey = false;
        bool syncs = false;
    };
    // Runs the work on the worker; `done` gets its result on the main thread.
    template <typename T>
    void onWorker(std::function<T(Snapshot&)> work, std::function<void(Transacted<T>)> done);
    // Runs the body in one store transaction on the worker.
    template <typename T>
    void transact(std::function<T(E2EDevice&, E2EStore::Extras&)> body,
                  std::function<void(Transacted<T>)> done);
    void runOnWorker(std::function<void()> job);
    void post(std::function<void()> step);
    void ask(const ClientMessage& message, std::function<void(std::optional<ServerMessage>)> done);

    const int64_t account_;
    const std::string host_;
    const E2EStore store_;
    const Ask ask_;
    const std::string deviceID_;
    const crypto::Bytes identityPublic_;
    E2EStore::Clock clock_;

    // The keys last listed for an account, its name as the listing spelt it, and whether a change of
    // its devices was heard since, when its keys are asked for again.
    struct ListedKeys {
        std::vector<E2EDeviceKeys> devices;
        std::string name;
        bool stale = false;
    };
    // The member's own account's stay; of the others, which any sender can add to, the newest are kept
    // and an older one is asked for again.
    std::optional<ListedKeys> ownKeys_;
    Keeping::KeptMap<int64_t, ListedKeys> othersKeys_;
    ListedKeys* listed(int64_t number);
    const ListedKeys* listed(int64_t number) const;
    void markStale(int64_t number);
    // The safety number computed last for each account, with the identities it came from.
    struct SafetyMemo {
        std::set<crypto::Bytes> mine;
        std::vector<crypto::Bytes> theirs;
        std::string number;
    };
    Keeping::KeptMap<int64_t, SafetyMemo> safetyMemos_;
    // Batches wait here for the one before them to be opened and acknowledged.
    std::vector<std::shared_ptr<ReceiveBatch>> receiving_;
    bool syncsHistory_ = false;
    bool holdsHistoryKey_ = false;
    // Grants received from a listed own device, by their key text, with that device's name: a device
    // may send grant after grant, so the newest are kept.
    Keeping::KeptMap<std::string, std::string> grants_;
    std::optional<std::string> historyKeyFrom_;
    // Filled once, as the documents are read at the start.
    Keeping::ReplacedWhole<std::vector<std::string>> setAsideAtStart_;

    std::unique_ptr<QObject> context_;
    std::unique_ptr<SerialQueue> worker_;
};

} // namespace velmorin
