// The encryption views' port onto the session: reads its observed encryption and history state and
// passes the member's choices on. Every change the session announces redraws the views.
#include "app/encryption/encryption_port.hpp"

#include "clientkit/session/chat_client.hpp"

namespace velmorin {
namespace {

class SessionEncryptionPort final : public EncryptionPort {
public:
    SessionEncryptionPort(ChatClient& client, QObject* owner) : EncryptionPort(owner), client_(client) {
        for (const auto signal : {&ChatClient::e2eGenerationChanged, &ChatClient::historyStateChanged,
                                  &ChatClient::devicesToApproveChanged, &ChatClient::backupPhraseChanged,
                                  &ChatClient::stateChanged}) {
            connect(&client_, signal, this, &EncryptionPort::changed);
        }
    }

    // TODO: the session's encryption side answers these once it exposes them.
    LockStatus status(const std::string& /*name*/) const override { return LockStatus::unknown; }
    std::optional<std::string> safetyNumber(const std::string& /*name*/) const override { return std::nullopt; }
    void checkE2E(const std::string& /*name*/) override {}

    E2EHistoryState historyState() const override { return client_.historyState(); }
    bool signedOn() const override { return client_.state() == ChatClient::State::signedOn; }
    bool syncsHistory() const override { return false; }
    void setSyncsHistory(bool /*on*/) override {}
    void askForHistoryKey() override {}
    void makeBackupPhrase() override {}
    std::optional<std::string> backupPhrase() const override { return client_.backupPhrase(); }
    void clearBackupPhrase() override { client_.setBackupPhrase(std::nullopt); }
    void restoreHistory(const std::string& /*phrase*/, std::function<void(bool)> done) override { done(false); }

    std::map<std::string, std::string> devicesToApprove() const override { return client_.devicesToApprove(); }
    void approveDevice(const std::string& /*key*/) override {}
    void declineDevice(const std::string& /*key*/) override {}

private:
    ChatClient& client_;
};

} // namespace

EncryptionPort& EncryptionPort::forSession(ChatClient& client, QObject* owner) {
    return *new SessionEncryptionPort(client, owner);
}

} // namespace velmorin
