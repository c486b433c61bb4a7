#pragma once
// A resident who talks only end to end: a real session of the client, signed on to the demo server over
// loopback with encryption on, its keys in an in-memory keyring and a vault in a folder of its own that
// goes with it. It answers each IM it opens with a short reply, sealed the same way, so that a member
// who writes to it sees the lock, the safety number and the devices sheet, and can compare the number
// with the one the resident's answer gives. Test-only: the demo server
// program runs it.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QObject>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {
class ChatClient;
class E2EClient;
} // namespace velmorin

namespace velmorin::testing {

class EncryptedResident : public QObject {
    Q_OBJECT

public:
    // Signs on at once to the server's plain loopback port as `name`.
    EncryptedResident(std::string name, std::string password, uint16_t port, QObject* parent = nullptr);
    ~EncryptedResident() override;

    // The answer, with the safety number as the resident's side shows it, for the member to compare with
    // the one their lock shows; without one (the member's side has no keys yet) it says so.
    static std::string reply(const std::optional<std::string>& safetyNumber);

private:
    void answer(const std::string& key, int first, int last);
    void answerWhenKnown(const std::string& to, int triesLeft);

    std::string name_;
    // Declared first: the session's encryption reads its keys until the session is gone.
    std::unique_ptr<KeychainBackend> keyring_ = makeMemoryKeychain();
    QTemporaryDir folder_;
    // The encryption clients made for the session, followed until their last work has ended.
    std::vector<std::weak_ptr<E2EClient>> encryption_;
    std::unique_ptr<UserDefaults> defaults_ = UserDefaults::inMemory();
    SystemTimers timers_;
    std::unique_ptr<ChatClient> session_;
};

} // namespace velmorin::testing
