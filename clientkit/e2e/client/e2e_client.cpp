// The client object: its creation, its worker and the way replies and results come back.
#include "clientkit/e2e/client/e2e_client.hpp"

#include "clientkit/e2e/client/e2e_client_transaction.hpp"
#include "clientkit/e2e/store/e2e_accounts_file.hpp"
#include "clientkit/e2e/store/e2e_owners.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/serial_queue.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <chrono>

namespace velmorin {

namespace {

struct Identity {
    std::string id;
    crypto::Bytes identityPublic;
    bool holdsHistoryKey = false;
    bool syncsHistory = false;
};

// A document moved aside is said in the log, whichever transaction found it.
E2EStore loggingSetAside(E2EStore store, std::function<void(std::string_view)> also = {}) {
    store.reportSetAside(
        [name = store.name(), also](std::string_view kind, const std::filesystem::path& kept) {
            Log::session().error("encryption store: the " + std::string(kind) + " file of " + name +
                                 " could not be opened and was kept as " + kept.string() +
                                 "; a new one replaces it");
            if (also) {
                also(kind);
            }
        });
    return store;
}

} // namespace

E2EClient::E2EClient(Setup setup, std::string deviceID, crypto::Bytes identityPublic)
    : account_(setup.account), host_(setup.host),
      store_(loggingSetAside(E2EStore(setup.vault, setup.account, setup.host, setup.clock))),
      ask_(std::move(setup.ask)), deviceID_(std::move(deviceID)), identityPublic_(std::move(identityPublic)),
      clock_(std::move(setup.clock)), context_(std::make_unique<QObject>()),
      worker_(std::make_unique<SerialQueue>("velmorin.e2e." + store_.name())) {}

// The worker goes first, finishing what it holds while the context can still take its results; the
// context then drops them unrun.
E2EClient::~E2EClient() {
    worker_.reset();
}

void E2EClient::make(Setup setup, std::function<void(Made)> done) {
    // The first transaction runs off the main thread too: the vault lock may be held by another process,
    // and the client does not exist until it has the device's id.
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    QThreadPool::globalInstance()->start([setup = std::move(setup), done = std::move(done), app]() mutable {
        Made made = std::string();
        std::optional<Identity> identity;
        std::vector<std::string> setAside;
        try {
            auto refused = E2EOwners::claim(setup.vault, setup.account, setup.host, setup.claim);
            // What compares with the typed password is kept no longer than asked.
            setup.claim.savedPasswordIsTyped = nullptr;
            if (refused) {
                made = std::move(*refused);
            } else {
                const E2EStore store =
                    loggingSetAside(E2EStore(setup.vault, setup.account, setup.host, setup.clock),
                                    [&](std::string_view kind) { setAside.emplace_back(kind); });
                identity = store.change([](E2EDevice& device, E2EStore::Extras& extras) {
                    return Identity{.id = device.id,
                                    .identityPublic = device.identityPublic(),
                                    .holdsHistoryKey = extras.historyKey.has_value(),
                                    .syncsHistory = extras.historyKey.has_value() && extras.syncing == true};
                });
                E2ENotification::remember(setup.account, setup.host, setup.vault);
            }
        } catch (const E2EFailure& failure) {
            made = std::string(failure.what());
        } catch (const std::exception& error) {
            made = std::string(error.what());
        }
        if (app.isNull()) {
            return;
        }
        QMetaObject::invokeMethod(
            app.data(),
            [setup = std::move(setup), done = std::move(done), identity = std::move(identity), made,
             setAside = std::move(setAside)]() mutable {
                if (identity) {
                    auto client = std::shared_ptr<E2EClient>(new E2EClient(
                        std::move(setup), std::move(identity->id), std::move(identity->identityPublic)));
                    // Views read these on every draw, before any other transaction has run.
                    client->holdsHistoryKey_ = identity->holdsHistoryKey;
                    client->syncsHistory_ = identity->syncsHistory;
                    client->setAsideAtStart_ = std::move(setAside);
                    made = std::move(client);
                }
                done(std::move(made));
            },
            Qt::QueuedConnection);
    });
}

void E2EClient::followRename(const std::string& to) {
    runOnWorker([vault = store_.vault(), account = account_, host = host_, to] {
        try {
            if (!E2EOwners::addName(vault, account, host, to)) {
                Log::session().info("encryption store of #" + std::to_string(account) +
                                    " not recorded under " + to + ": another store here is that name's");
            }
        } catch (const std::exception& error) {
            Log::session().error("encryption store of #" + std::to_string(account) + " not recorded under " +
                                 to + ": " + error.what());
        }
    });
}

void E2EClient::runOnWorker(std::function<void()> job) {
    worker_->async(std::move(job));
}

void E2EClient::post(std::function<void()> step) {
    QMetaObject::invokeMethod(context_.get(), std::move(step), Qt::QueuedConnection);
}

void E2EClient::ask(const ClientMessage& message, std::function<void(std::optional<ServerMessage>)> done) {
    // A reply that comes after the client was dropped finds nobody to hand it to.
    ask_(message, [weak = weak_from_this(), done = std::move(done)](std::optional<ServerMessage> reply) {
        if (weak.lock()) {
            done(std::move(reply));
        }
    });
}

int64_t E2EClient::nowMilliseconds() const {
    if (clock_) {
        return clock_().unixMilliseconds();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace velmorin
