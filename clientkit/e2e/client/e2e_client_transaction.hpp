#pragma once
// How the client runs one store transaction: on its worker, with the result posted back to the main
// thread. Only the client's own source files include this.
#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/e2e/core/e2e_error.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"

#include <system_error>

namespace velmorin {

template <typename T>
void E2EClient::onWorker(std::function<T(Snapshot&)> work, std::function<void(Transacted<T>)> done) {
    // The job lets go of `work` on the worker and hands `done` (which may hold the client) to the main
    // thread: nothing the job still holds once it has run can be the last reference to the client.
    runOnWorker([this, weak = weak_from_this(), work = std::move(work), done = std::move(done)]() mutable {
        Transacted<T> result;
        Snapshot snapshot;
        try {
            result.value = work(snapshot);
        } catch (const KeychainUnavailable& error) {
            result.failure = Failure::storage;
            Log::session().error(std::string("encryption store: the keyring failed: ") + error.what());
        } catch (const std::system_error& error) {
            result.failure = Failure::storage;
            Log::session().error(std::string("encryption store: the disk failed: ") + error.what());
        } catch (const std::exception&) {
            // The encryption's own refusals and malformed input: the operation cannot succeed as asked.
            result.failure = Failure::encryption;
        }
        work = nullptr;
        post([weak, result = std::move(result), done = std::move(done), snapshot] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (result.value && snapshot.read) {
                self->holdsHistoryKey_ = snapshot.holdsKey;
                self->syncsHistory_ = snapshot.syncs;
            }
            done(result);
        });
    });
}

template <typename T>
void E2EClient::transact(std::function<T(E2EDevice&, E2EStore::Extras&)> body,
                         std::function<void(Transacted<T>)> done) {
    onWorker<T>(
        [store = store_, body = std::move(body)](Snapshot& snapshot) {
            return store.change([&](E2EDevice& device, E2EStore::Extras& extras) {
                T value = body(device, extras);
                snapshot = Snapshot{.read = true,
                                    .holdsKey = extras.historyKey.has_value(),
                                    .syncs = extras.historyKey.has_value() && extras.syncing == true};
                return value;
            });
        },
        std::move(done));
}

} // namespace velmorin
