#include "testing/demo/encrypted_resident.hpp"

#include "clientkit/e2e/client/e2e_client.hpp"
#include "clientkit/e2e/store/e2e_vault.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace velmorin::testing {
namespace {

// A moment, as a person takes to answer.
constexpr int answerDelayMs = 900;
// How long the resident waits for the writer's devices, at most, before it answers without the number.
constexpr int lookUpRetryMs = 200;
constexpr int lookUpTries = 25;
// How long the resident waits, at most, for its encryption's last work when it goes.
constexpr int lastWorkMs = 10'000;

// Makes the encryption as the app does, and keeps track of the clients it made: their work may outlive
// the session (each completion holds its client), and it reads the keyring and writes into the vault's
// folder, which go with the resident.
class TrackedE2EFactory final : public EncryptionFactory {
public:
    TrackedE2EFactory(E2EVault vault, std::vector<std::weak_ptr<E2EClient>>& made)
        : inner_(std::move(vault)), made_(made) {}

    void make(EncryptionStart start, std::function<void(Made)> done) override {
        inner_.make(std::move(start), [&made = made_, done = std::move(done)](Made result) {
            if (const auto* link = std::get_if<std::shared_ptr<EncryptionLink>>(&result)) {
                if (auto* e2e = dynamic_cast<E2ELink*>(link->get())) {
                    made.push_back(e2e->client().weak_from_this());
                }
            }
            done(std::move(result));
        });
    }

private:
    E2ELinkFactory inner_;
    std::vector<std::weak_ptr<E2EClient>>& made_;
};

} // namespace

EncryptedResident::EncryptedResident(std::string name, std::string password, uint16_t port, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    if (!folder_.isValid()) {
        throw std::runtime_error("no folder for the encrypted resident's vault");
    }
    ChatClient::Environment environment{.defaults = defaults_.get(), .timers = &timers_};
    environment.services.encryptionFactory = std::make_shared<TrackedE2EFactory>(
        E2EVault(std::filesystem::path(folder_.path().toStdString()) / "E2E", "Velmorin demo E2E", *keyring_),
        encryption_);
    session_ = std::make_unique<ChatClient>(std::move(environment));
    connect(&session_->conversations(), &Conversations::linesAppended, this, &EncryptedResident::answer);
    session_->signOn({.host = "127.0.0.1", .port = port, .name = name_, .password = std::move(password)});
}

EncryptedResident::~EncryptedResident() {
    session_.reset();
    // The encryption's last work ends before the keyring and the folder go: a set-up still running on the
    // thread pool, and each client made, which ends once the completions posted back let go of it.
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer deadline(lastWorkMs);
    const auto working = [this] {
        return std::ranges::any_of(encryption_, [](const auto& client) { return !client.expired(); });
    };
    const auto settle = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // A client the set-up made only now is handed over by the first round.
    settle();
    while (working() && !deadline.hasExpired()) {
        QThread::msleep(5);
        settle();
    }
}

std::string EncryptedResident::reply(const std::optional<std::string>& safetyNumber) {
    const std::string sealed = "Sealed end to end: only you and I can read this. ";
    if (!safetyNumber) {
        return sealed + "My side has no safety number for us yet.";
    }
    return sealed + "Our safety number, as my side shows it: " + *safetyNumber +
           ". Compare it with the one the lock in this window shows.";
}

void EncryptedResident::answerWhenKnown(const std::string& to, int triesLeft) {
    if (session_->state() != ChatClient::State::signedOn) {
        return;
    }
    const std::optional<std::string> number = session_->encryption().safetyNumber(to);
    if (!number && triesLeft > 0) {
        QTimer::singleShot(lookUpRetryMs, this,
                           [this, to, triesLeft] { answerWhenKnown(to, triesLeft - 1); });
        return;
    }
    session_->sendIM(to, reply(number), {});
}

void EncryptedResident::answer(const std::string& key, int first, int last) {
    const std::vector<ChatLine>& lines = session_->conversations().linesOf(key);
    for (int row = first; row <= last && row < static_cast<int>(lines.size()); ++row) {
        const ChatLine& line = lines[static_cast<std::size_t>(row)];
        // Only what a member just wrote: not its own lines, nor history or what waited while it was away,
        // so that it answers each line once and never a whole backlog; nor an away message's automatic
        // answer, so that it never talks in a loop with a member who is away.
        if (line.kind != ChatLine::Kind::message || line.fromLog || line.arrivedOffline ||
            unicode::caseInsensitiveEqual(utf8Of(line.from), name_)) {
            continue;
        }
        // The writer's devices are looked up meanwhile, for the safety number the answer gives.
        session_->encryption().checkE2E(utf8Of(line.from));
        QTimer::singleShot(answerDelayMs, this,
                           [this, to = line.from] { answerWhenKnown(utf8Of(to), lookUpTries); });
        return;
    }
}

} // namespace velmorin::testing
