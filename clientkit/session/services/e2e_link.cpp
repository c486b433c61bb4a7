/*
 * Makes an account's encryption link and passes the session's calls on to the E2EClient behind it.
 * The factory turns an EncryptionStart into a client setup and, once the client is made, wraps it
 * in an E2ELink, whose constructor installs the session's hooks. Completions handed to the client
 * go through `holding`, which keeps the client alive until they are done with, and some turn the
 * client's types into the session's on the way. Received messages and device changes reach the
 * session through the hooks instead.
 */
#include "clientkit/session/services/e2e_link.hpp"

#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/keychain/keychain.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace velmorin {

E2ELinkFactory::E2ELinkFactory(E2EVault vault, E2EStore::Clock clock)
    : vault_(std::move(vault)), clock_(std::move(clock)) {}

std::shared_ptr<E2ELinkFactory> E2ELinkFactory::standard() {
    // For the whole process: a client's work in flight may outlive the session that made it.
    static const std::unique_ptr<KeychainBackend> keyring = makeSecretServiceKeychain();
    // Each call makes a new factory, all of them on the one keyring created by the first call.
    return std::make_shared<E2ELinkFactory>(E2EVault::standard(*keyring));
}

void E2ELinkFactory::make(EncryptionStart start, std::function<void(Made)> done) {
    E2EClient::Setup setup{.account = start.account,
                           .host = start.host,
                           .vault = vault_,
                           .claim = std::move(start.claim),
                           .ask = std::move(start.ask),
                           .clock = clock_};
    // The completion captures the hooks and `done` but not the factory, so it does not depend on
    // the factory still being there. It ends in one of two ways: a link around the new client, or
    // the client's failure text passed on as it came.
    E2EClient::make(std::move(setup), [hooks = std::move(start.hooks), done](E2EClient::Made made) {
        if (auto* client = std::get_if<std::shared_ptr<E2EClient>>(&made)) {
            done(Made{std::make_shared<E2ELink>(std::move(*client), hooks)});
        } else {
            done(Made{std::get<std::string>(made)});
        }
    });
}

E2ELink::E2ELink(std::shared_ptr<E2EClient> client, EncryptionHooks hooks)
    : client_(std::move(client)), hooks_(std::move(hooks)) {
    // The hook is captured by value rather than through `this`, because a held client can outlive
    // the link.
    client_->onDevicesChanged = [devicesChanged = hooks_.devicesChanged](const std::string& name,
                                                                         const E2EDevice::Change& change) {
        if (devicesChanged) {
            // The kind is converted by its number, so the two `Kind` enums must keep the same
            // values in the same order.
            devicesChanged(
                name, EncryptionDeviceChange{.kind = static_cast<EncryptionDeviceChange::Kind>(change.kind),
                                             .account = change.account,
                                             .device = change.device,
                                             .name = change.name,
                                             .beforeMessage = change.beforeMessage});
        }
    };
    client_->onOwnDeviceAdded = hooks_.ownDeviceAdded;
}

namespace {

// A hold on the client whose release waits for the event loop: the last hold may go with a completion
// the client itself is still running, and the client must not end under its own call.
std::shared_ptr<void> holdOn(std::shared_ptr<E2EClient> client) {
    // The pointer's deleter deletes nothing: the `client` it captured is the real hold. When the
    // last copy goes, that hold moves into an empty call queued on the application, and is let go
    // once the event loop has run it.
    return std::shared_ptr<void>(client.get(), [client](void*) mutable {
        // Without an application there is no queue to wait in, and the captured client goes
        // together with the deleter.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [client = std::move(client)] {}, Qt::QueuedConnection);
        }
    });
}

} // namespace

// `Args` cannot be deduced from a bare lambda, which is why callers that pass one wrap it in a
// `std::function` first.
template <class... Args>
std::function<void(Args...)> E2ELink::holding(std::function<void(Args...)> done) const {
    // Copies of the returned function share one hold, so the client is released after the last
    // copy is destroyed, not after the first call. An empty `done` still gives the client
    // something it can call.
    return [hold = holdOn(client_), done = std::move(done)](Args... args) {
        if (done) {
            done(std::forward<Args>(args)...);
        }
    };
}

// This and the four getters after it ask the client each time. The link keeps no copy of their
// values, so `followRename` has nothing to update here.
int64_t E2ELink::account() const {
    return client_->account();
}

std::string E2ELink::host() const {
    return client_->host();
}

std::string E2ELink::deviceID() const {
    return client_->deviceID();
}

std::vector<std::string> E2ELink::setAsideAtStart() const {
    return client_->setAsideAtStart();
}

std::optional<std::string> E2ELink::historyKeyFrom() const {
    return client_->historyKeyFrom();
}

void E2ELink::followRename(const std::string& to) {
    client_->followRename(to);
}

void E2ELink::receive(const std::vector<E2EMessage>& messages, bool live) {
    // `live` is not given to the client; it travels in the callback, so each message is delivered
    // with the flag of its own batch. A missing `failed` hook is replaced by one that does
    // nothing, so the client gets a callable either way.
    client_->receive(
        messages,
        [deliver = hooks_.deliver, live](const E2EReceived& received) {
            if (deliver) {
                deliver(received, live);
            }
        },
        hooks_.failed ? hooks_.failed : [](const E2EMessage&) {});
}

void E2ELink::devicesChanged(int64_t number) {
    client_->devicesChanged(number);
}

void E2ELink::send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
                   const std::string& myName, std::function<void(EncryptedSend)> done) {
    client_->send(
        payload, to, number, myName,
        holding(std::function<void(E2EClient::Sent)>([done](E2EClient::Sent sent) {
            // `done` must not be empty here: the check in `holding` sees the lambda around it,
            // which never is. The same goes for `checkKeys` and `checkOwnDevices`.
            std::visit(
                [&](auto&& outcome) {
                    using T = std::decay_t<decltype(outcome)>;
                    if constexpr (std::is_same_v<T, E2EClient::Sent::Failed>) {
                        done(EncryptedSend{EncryptedSend::Failed{outcome.text, outcome.nameLeadsTo}});
                    } else if constexpr (std::is_same_v<T, E2EClient::Sent::Plain>) {
                        done(EncryptedSend{EncryptedSend::Plain{}});
                    } else {
                        // The remaining outcomes pass through as they are, so a case added to the
                        // client's `Sent` must either be one EncryptedSend can hold or get a
                        // branch of its own above.
                        done(EncryptedSend{outcome});
                    }
                },
                sent.outcome);
        })));
}

void E2ELink::remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                       int64_t number, const std::string& myName) {
    client_->remember(payload, id, at, to, number, myName);
}

void E2ELink::checkKeys(const std::string& name, KeysChecked done) {
    client_->fetchKeys(name, holding(std::function<void(std::optional<E2EClient::AccountKeys>)>(
                                 [done](std::optional<E2EClient::AccountKeys> keys) {
                                     // Of the keys, the session hears just the account number;
                                     // nothing means the client came back without keys.
                                     done(keys ? std::optional<int64_t>(keys->number) : std::nullopt);
                                 })));
}

void E2ELink::checkOwnDevices(const std::string& myName, std::function<void()> done) {
    // The account number goes along with the name here, unlike in `checkKeys`. The result is
    // dropped, so `done` says that the fetch is over, not that it found keys.
    client_->fetchKeys(myName, client_->account(),
                       holding(std::function<void(std::optional<E2EClient::AccountKeys>)>(
                           [done](const std::optional<E2EClient::AccountKeys>&) { done(); })));
}

E2EStatus E2ELink::status(int64_t number) const {
    return client_->status(number);
}

std::optional<std::string> E2ELink::safetyNumber(int64_t number) const {
    return client_->safetyNumber(number);
}

void E2ELink::publish(const std::string& name, const std::string& platform, std::function<void(bool)> done) {
    // `done` goes to `holding` unwrapped from here on, so its check covers an empty one.
    client_->publish(name, platform, holding(std::move(done)));
}

void E2ELink::recent(std::function<void(std::vector<E2EReceived>)> done) {
    client_->recent(holding(std::move(done)));
}

void E2ELink::startHistory(const std::string& myName, std::function<void(E2EHistoryState)> done) {
    client_->startHistory(myName, holding(std::move(done)));
}

void E2ELink::askForHistoryKey(const std::string& myName, const std::string& deviceName,
                               std::function<void(bool)> done) {
    client_->askForHistoryKey(myName, deviceName, holding(std::move(done)));
}

void E2ELink::approve(const std::string& device, const std::string& myName, std::function<void(bool)> done) {
    client_->approve(device, myName, holding(std::move(done)));
}

void E2ELink::apply(const E2EControl& control, std::function<void()> done) {
    client_->apply(control, holding(std::move(done)));
}

void E2ELink::holdsHistoryKey(std::function<void(bool)> done) {
    // The answer comes through the completion, whereas `syncsHistory` returns its own at once.
    client_->readsHistoryKey(holding(std::move(done)));
}

bool E2ELink::syncsHistory() const {
    return client_->syncsHistory();
}

void E2ELink::setSyncsHistory(bool on, std::function<void()> done) {
    // `done` carries no value, so a caller that wants the setting afterwards reads it with
    // `syncsHistory`.
    client_->setSyncsHistory(on, holding(std::move(done)));
}

void E2ELink::syncHistory(std::function<void(std::vector<E2EReceived>)> done) {
    client_->syncHistory(holding(std::move(done)));
}

void E2ELink::makeBackupPhrase(std::function<void(std::optional<std::string>)> done) {
    // An absent phrase reaches the caller as it is; the link adds no reason.
    client_->makeBackupPhrase(holding(std::move(done)));
}

void E2ELink::restore(const std::string& phrase, std::function<void(bool)> done) {
    client_->restore(phrase, holding(std::move(done)));
}

} // namespace velmorin
