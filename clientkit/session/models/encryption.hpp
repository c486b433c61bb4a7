#pragma once
// The session's end-to-end encryption as the windows see it: the observed values (the change counter
// that status reads depend on, where history sharing stands, the own devices waiting for approval, a
// freshly made backup phrase) and what the lock, the devices sheet, the history settings and the phrase
// sheets ask of it. Every method returns at once; work that needs the encryption client finishes on
// the main thread later and shows up as a change of these values.
//
// Light on purpose: windows include it, so it names neither the message sets nor the client.
#include "clientkit/e2e/client/e2e_states.hpp"
#include "clientkit/session/models/lifetime.hpp"
#include "protocol/keeping/kept.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmorin {

class ChatClient;
class Timer;

// Own devices that asked for the history key, by device id, with their names. The ids are the
// server's to choose and each waits for the member's answer: past the bound the newest are kept and the
// oldest let go unanswered (it stays waiting on its side and asks again at its next start), never the
// one the approval alert asks about.
inline constexpr std::size_t maxDevicesToApprove = 20;
using DevicesToApprove = Keeping::KeptMap<std::string, std::string>;

struct EncryptionState {
    // Raised by every event that may change a status, a safety number or the history switch; reads of
    // those depend on it.
    int64_t e2eGeneration = 0;
    E2EHistoryState historyState = E2EHistoryState::unavailable;
    DevicesToApprove devicesToApprove{maxDevicesToApprove};
    // Set from a successful makeBackupPhrase() until the phrase sheet clears it; never stored.
    std::optional<std::string> backupPhrase;
    // Why encryption is not as it should be on this computer (it could not start, or its stored keys could
    // not be opened and new ones were made), for the encryption status to say; absent when all is well.
    std::optional<std::string> problem;

    bool operator==(const EncryptionState&) const = default;
};

class Encryption : public QObject, public StateHolder<Encryption, EncryptionState> {
    Q_OBJECT
    Q_PROPERTY(qint64 e2eGeneration READ e2eGeneration NOTIFY e2eGenerationChanged)
    Q_PROPERTY(E2EHistoryState historyState READ historyState NOTIFY historyStateChanged)
    Q_PROPERTY(DevicesToApprove devicesToApprove READ devicesToApprove NOTIFY devicesToApproveChanged)
    Q_PROPERTY(std::optional<std::string> backupPhrase READ backupPhrase NOTIFY backupPhraseChanged)
    Q_PROPERTY(std::optional<std::string> problem READ problem NOTIFY problemChanged)

public:
    // Seconds from the end of one history pass to the start of the next.
    static constexpr int64_t historyPassGap = 600;
    // Synced entries older than this go to the chat logs only.
    static constexpr int64_t shownHistoryMilliseconds = 7LL * 24 * 3600 * 1000;
    // The name a device with no name of its own goes by in the approval prompt.
    static constexpr std::string_view unnamedDevice = "another device";
    // A send to a conversation known to be encrypted while no encryption client runs; the member's next
    // send to it goes in the clear.
    static constexpr std::string_view notRunningText =
        "Encryption isn't running on this computer, so it wasn't sent. Send it again to send it unencrypted.";
    static constexpr std::string_view couldNotStartText =
        "End-to-end encryption couldn't start on this computer: ";
    static constexpr std::string_view newKeysText =
        "This computer's encryption keys couldn't be opened, so they were set aside and new ones were made. "
        "Your buddies will see that your safety number changed.";
    // The notice of a device that the account's key listing gained (or whose keys it replaced).
    static std::string ownDeviceAddedText(std::string_view device) {
        return "Encrypted IMs now also go to " + std::string(device) +
               ", a device just added to your account. If that wasn't you, change your password.";
    }
    static constexpr std::string_view historySetAsideText =
        "The encrypted history kept on this computer couldn't be opened, so it was set aside.";

    explicit Encryption(ChatClient& session, QObject* parent = nullptr);
    ~Encryption() override;

    static const std::vector<Lived<Encryption>>& lifetimes();

    int64_t e2eGeneration() const { return state_.e2eGeneration; }
    E2EHistoryState historyState() const { return state_.historyState; }
    const DevicesToApprove& devicesToApprove() const { return state_.devicesToApprove; }
    const std::optional<std::string>& backupPhrase() const { return state_.backupPhrase; }
    const std::optional<std::string>& problem() const { return state_.problem; }

    // Whether an encryption client runs for the signed-on account.
    bool running() const;
    // Whether the session is signed on; the history settings ask to sign on first while it is not.
    bool signedOn() const { return signedOn_; }
    // The conversation's encryption and its safety number, answered from the keys already known; both
    // change only together with e2eGeneration.
    E2EStatus e2eStatus(const std::string& name) const;
    std::optional<std::string> safetyNumber(const std::string& name) const;
    // Fetches the member's keys again; e2eGeneration goes up when the fetch ends. Nothing for the
    // service's own account.
    void checkE2E(const std::string& name);

    // The name of the own device that gave this device the history key in this run; changes only
    // together with e2eGeneration.
    std::optional<std::string> historyKeyFrom() const;

    // The history switch: on when this device uploads its history and holds the key.
    bool syncsHistory() const;
    void setSyncsHistory(bool on);
    // Asks the member's other devices for the history key; only while waiting for it.
    void askForHistoryKey();
    // Grants the history key to an own device, or drops its request; either way it leaves the list.
    void approveDevice(const std::string& device);
    void declineDevice(const std::string& device);
    // Makes a backup phrase into backupPhrase (left unset when it fails); the sheet clears it.
    void makeBackupPhrase();
    void clearBackupPhrase();
    // Restores the history key from a backup phrase; `done` gets true once the key is stored here, and
    // runs on the main thread (at once, with false, when encryption does not run).
    void restoreHistory(const std::string& phrase, std::function<void(bool)> done);

    // Kept up by the session (chat_client_e2e*.cpp), and by the screenshot mode and tests.
    void raiseGeneration();
    void setHistoryState(E2EHistoryState value);
    // Replaces the devices waiting with these, in this order (past the bound the newest are kept).
    void setDevicesToApprove(const std::vector<std::pair<std::string, std::string>>& devices);
    void setBackupPhrase(std::optional<std::string> value);
    void setProblem(std::optional<std::string> value);
    // Offers an own device for approval under its id; past maxDevicesToApprove the oldest waiting goes.
    void offerDevice(const std::string& device, const std::string& name);
    // The device the approval alert asks about now (none when it is closed): the bound never lets it go.
    void setAsking(std::optional<std::string> device) { asking_ = std::move(device); }

    // The history side's passes: one now (`done` after it, also when nothing ran), and the periodic one
    // that starts at once and repeats historyPassGap seconds after each pass ended.
    void syncHistoryNow(std::function<void()> done = {});
    void keepSyncingHistory();
    bool keepsSyncingHistory() const;
    void stopSyncingHistory();
    // Ends a lifetime of the values; a sign-off also stops the periodic pass.
    void endLifetime(Lifetime lifetime);

signals:
    void e2eGenerationChanged();
    void historyStateChanged();
    void devicesToApproveChanged();
    void backupPhraseChanged();
    void signedOnChanged();
    void problemChanged();

private:
    friend class ChatClient;
    void passEnded(uint64_t loop);
    void forgetDevice(const std::string& device);

    // Keeps `device` under `name` by the bound, never letting go of the one asked about.
    void keepDevice(DevicesToApprove& waiting, const std::string& device, const std::string& name);

    ChatClient& session_;
    std::optional<std::string> asking_;
    std::unique_ptr<Timer> historySync_;
    // Which periodic loop is current; a pass of an older loop does not schedule another.
    uint64_t syncLoop_ = 0;
    // Which start of encryption is current; a client made for an older one is dropped.
    uint64_t starts_ = 0;
    bool signedOn_ = false;
    // While the account's client is being made, the member's sends and the batches the server delivers
    // wait for it here, and run again once it runs or failed to start (`signedOn` true), or end with the
    // sign-on (false). Of the batches the newest are kept: one let go stays unacknowledged, so the
    // server keeps it and delivers it again.
    bool starting_ = false;
    using WaitingStep = std::function<void(bool signedOn)>;
    Keeping::MemberKeyed<std::vector<WaitingStep>> waitingSends_;
    Keeping::KeptMap<uint64_t, WaitingStep> waitingBatches_;
    uint64_t batchesWaited_ = 0;
    void waitForStart(WaitingStep batch);
    // The keyring account of the name typed that the running client's store was shown to be opened under.
    std::string openedFor_;
    void runWaiting(bool signedOn);
    // Conversations (by key) the member chose to write to in the clear while encryption could not run,
    // and those already told that encrypted messages wait for it; both for one sign-on.
    Keeping::MemberKeyed<std::set<std::string>> plainAllowed_;
    Keeping::KeptSet<std::string> toldWaiting_;
};

} // namespace velmorin
