// The encryption views' port onto the session: reads its encryption model and connection state and
// passes the member's choices on. Every change the session announces redraws the views.
#include "app/encryption/encryption_port.hpp"

#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/encryption.hpp"

namespace velmorin {
namespace {

// Keeps no encryption state of its own: each query reads Encryption or ChatClient at the moment of
// the call, and each action goes straight to Encryption. The actions don't emit changed()
// themselves. A view sees their effect when the session's own signal, wired up in the constructor,
// comes back as changed() and it reads the values again.
class SessionEncryptionPort final : public EncryptionPort {
public:
    SessionEncryptionPort(ChatClient& client, QObject* owner)
        : EncryptionPort(owner), client_(client), encryption_(client.encryption()) {
        // Status, safety numbers and the history switch change only together with the generation.
        for (const auto signal : {&Encryption::e2eGenerationChanged, &Encryption::historyStateChanged,
                                  &Encryption::devicesToApproveChanged, &Encryption::backupPhraseChanged}) {
            // Signal to signal, with no slot between. The braced list deduces a single pointer
            // type, so a signal with other parameters needs its own connect.
            connect(&encryption_, signal, this, &EncryptionPort::changed);
        }
        // signedOn() is read from the client, not from Encryption, so the signals above don't
        // cover it.
        connect(&client_, &ChatClient::stateChanged, this, &EncryptionPort::changed);
    }

    E2EStatus status(const std::string& name) const override { return encryption_.e2eStatus(name); }
    std::optional<std::string> safetyNumber(const std::string& name) const override {
        return encryption_.safetyNumber(name);
    }
    void checkE2E(const std::string& name) override { encryption_.checkE2E(name); }

    E2EHistoryState historyState() const override { return encryption_.historyState(); }
    bool signedOn() const override { return client_.state() == ChatClient::State::signedOn; }
    bool syncsHistory() const override { return encryption_.syncsHistory(); }
    void setSyncsHistory(bool on) override { encryption_.setSyncsHistory(on); }
    void askForHistoryKey() override { encryption_.askForHistoryKey(); }
    void makeBackupPhrase() override { encryption_.makeBackupPhrase(); }
    std::optional<std::string> backupPhrase() const override { return encryption_.backupPhrase(); }
    void clearBackupPhrase() override { encryption_.clearBackupPhrase(); }
    void restoreHistory(const std::string& phrase, std::function<void(bool)> done) override {
        // The callback is moved on and not kept here, so destroying the port doesn't cancel it.
        encryption_.restoreHistory(phrase, std::move(done));
    }

    std::map<std::string, std::string> devicesToApprove() const override { return encryption_.devicesToApprove(); }
    void approveDevice(const std::string& key) override { encryption_.approveDevice(key); }
    void declineDevice(const std::string& key) override { encryption_.declineDevice(key); }

private:
    // Both are borrowed and used unchecked, so the client has to outlive the port.
    ChatClient& client_;
    Encryption& encryption_;
};

} // namespace

// Each call makes a new port with its own connections, handed to owner through the base
// constructor; callers don't delete the reference.
EncryptionPort& EncryptionPort::forSession(ChatClient& client, QObject* owner) {
    return *new SessionEncryptionPort(client, owner);
}

} // namespace velmorin
