#pragma once
// The session's encryption link over the account's E2EClient, and the factory that makes one at each
// welcome on a given vault (the desktop's standard one, or a temporary folder in tests).
#include "clientkit/e2e/store/e2e_store.hpp"
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "clientkit/session/services/encryption_link.hpp"

#include <memory>

namespace velmorin {

class E2EClient;

class E2ELinkFactory final : public EncryptionFactory {
public:
    // `clock`: tests fix it; absent, the system clock.
    explicit E2ELinkFactory(E2EVault vault, E2EStore::Clock clock = {});
    // The desktop's: the standard vault, its keys in the Secret Service.
    static std::shared_ptr<E2ELinkFactory> standard();
    void make(EncryptionStart start, std::function<void(Made)> done) override;

private:
    E2EVault vault_;
    E2EStore::Clock clock_;
};

class E2ELink final : public EncryptionLink {
public:
    // Installs the hooks on the client.
    E2ELink(std::shared_ptr<E2EClient> client, EncryptionHooks hooks);

    E2EClient& client() { return *client_; }

    bool running() const override { return true; }
    int64_t account() const override;
    std::string host() const override;
    std::string deviceID() const override;
    std::vector<std::string> setAsideAtStart() const override;
    std::optional<std::string> historyKeyFrom() const override;
    void followRename(const std::string& to) override;
    void receive(const std::vector<E2EMessage>& messages, bool live) override;
    void devicesChanged(int64_t number) override;
    void send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
              const std::string& myName, std::function<void(EncryptedSend)> done) override;
    void remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                  int64_t number, const std::string& myName) override;
    void checkKeys(const std::string& name, KeysChecked done) override;
    void checkOwnDevices(const std::string& myName, std::function<void()> done) override;
    E2EStatus status(int64_t number) const override;
    std::optional<std::string> safetyNumber(int64_t number) const override;
    void publish(const std::string& name, const std::string& platform,
                 std::function<void(bool)> done) override;
    void recent(std::function<void(std::vector<E2EReceived>)> done) override;
    void startHistory(const std::string& myName, std::function<void(E2EHistoryState)> done) override;
    void askForHistoryKey(const std::string& myName, const std::string& deviceName,
                          std::function<void(bool)> done) override;
    void approve(const std::string& device, const std::string& myName,
                 std::function<void(bool)> done) override;
    void apply(const E2EControl& control, std::function<void()> done) override;
    void holdsHistoryKey(std::function<void(bool)> done) override;
    bool syncsHistory() const override;
    void setSyncsHistory(bool on, std::function<void()> done) override;
    void syncHistory(std::function<void(std::vector<E2EReceived>)> done) override;
    void makeBackupPhrase(std::function<void(std::optional<std::string>)> done) override;
    void restore(const std::string& phrase, std::function<void(bool)> done) override;

private:
    // Every completion holds the client, so an operation in flight ends even when the session has
    // dropped the link meanwhile.
    template <class... Args> std::function<void(Args...)> holding(std::function<void(Args...)> done) const;

    std::shared_ptr<E2EClient> client_;
    EncryptionHooks hooks_;
};

} // namespace velmorin
