#pragma once
// What the encryption views read of the session and ask of it, in one place: the lock's status and
// safety number, the history side, the devices waiting for approval and a new backup phrase. The
// session's side is reached through `forSession`; tests hand the views a recording stand-in.
#include "app/encryption/lock_rules.hpp"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velmorin {

class ChatClient;

class EncryptionPort : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // One adapter per owner; it lives as long as the owner.
    static EncryptionPort& forSession(ChatClient& client, QObject* owner);

    virtual E2EStatus status(const std::string& name) const = 0;
    virtual std::optional<std::string> safetyNumber(const std::string& name) const = 0;
    // Starts settling a conversation's status; the answer comes as a change.
    virtual void checkE2E(const std::string& name) = 0;

    virtual E2EHistoryState historyState() const = 0;
    virtual bool signedOn() const = 0;
    virtual bool syncsHistory() const = 0;
    virtual void setSyncsHistory(bool on) = 0;
    virtual void askForHistoryKey() = 0;
    virtual void makeBackupPhrase() = 0;
    virtual std::optional<std::string> backupPhrase() const = 0;
    virtual void clearBackupPhrase() = 0;
    virtual void restoreHistory(const std::string& phrase, std::function<void(bool)> done) = 0;

    // Device key to device name.
    virtual std::map<std::string, std::string> devicesToApprove() const = 0;
    virtual void approveDevice(const std::string& key) = 0;
    virtual void declineDevice(const std::string& key) = 0;

signals:
    // Anything above may read differently now.
    void changed();
};

} // namespace velmorin
