/*
 * Holds the encryption state shown to the member and passes the member's choices on to the
 * encryption service, doing without it while it is not running. State is changed mostly through
 * assign, which is given the field and its change signal, and the lifetimes table says when each
 * field ends. Steps that must wait for encryption to start are queued and later run together, told
 * whether the session is signed on. History is fetched in a loop of passes, each scheduled when
 * the one before has ended, and a loop number makes late answers of a stopped loop harmless.
 * Answers from the service hold a QPointer, since this object may be gone by then.
 */
#include "clientkit/session/models/encryption.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QPointer>

#include <utility>

namespace velmorin {

Encryption::Encryption(ChatClient& session, QObject* parent) : QObject(parent), session_(session) {
    connect(&session_, &ChatClient::stateChanged, this, [this] {
        const bool now = session_.state() == ChatClient::State::signedOn;
        // The exchange keeps the last answer, so a move between two states that are both short of
        // signedOn emits nothing.
        if (now != std::exchange(signedOn_, now)) {
            emit signedOnChanged();
        }
    });
}

Encryption::~Encryption() = default;

// Ties each state field to its lifetime and its change signal. Only the generation counter
// outlasts a sign-on; the others, the backup phrase among them, belong to the sign-on they came
// from.
const std::vector<Lived<Encryption>>& Encryption::lifetimes() {
    static const std::vector<Lived<Encryption>> table{
        lived<&State::e2eGeneration>(Lifetime::installation, &Encryption::e2eGenerationChanged),
        lived<&State::historyState>(Lifetime::signOn, &Encryption::historyStateChanged),
        lived<&State::devicesToApprove>(Lifetime::signOn, &Encryption::devicesToApproveChanged),
        lived<&State::backupPhrase>(Lifetime::signOn, &Encryption::backupPhraseChanged),
        lived<&State::problem>(Lifetime::signOn, &Encryption::problemChanged),
    };
    return table;
}

bool Encryption::running() const {
    return session_.environment_.services.encryption->running();
}

E2EStatus Encryption::e2eStatus(const std::string& name) const {
    if (!running()) {
        return E2EStatus::unknown;
    }
    const std::optional<int64_t> number = session_.buddyList().number(unicode::lowercased(name));
    // This comes before the host test, so even the host's account is unknown, not plain, when the
    // buddy list has no number for it.
    if (!number) {
        return E2EStatus::unknown;
    }
    // The service's own account must be able to read what it is sent.
    if (session_.operators().host() &&
        unicode::caseInsensitiveEqual(utf8Of(session_.operators().host()->name), name)) {
        return E2EStatus::plain;
    }
    return session_.environment_.services.encryption->status(*number);
}

std::optional<std::string> Encryption::safetyNumber(const std::string& name) const {
    if (!running()) {
        return std::nullopt;
    }
    const std::optional<int64_t> number = session_.buddyList().number(unicode::lowercased(name));
    if (!number) {
        return std::nullopt;
    }
    return session_.environment_.services.encryption->safetyNumber(*number);
}

void Encryption::checkE2E(const std::string& name) {
    session_.checkE2E(name);
}

std::optional<std::string> Encryption::historyKeyFrom() const {
    return running() ? session_.environment_.services.encryption->historyKeyFrom() : std::nullopt;
}

bool Encryption::syncsHistory() const {
    return running() && session_.environment_.services.encryption->syncsHistory();
}

void Encryption::setSyncsHistory(bool on) {
    if (!running()) {
        return;
    }
    // The value lives in the service and not in State, so the raised generation is what tells
    // listeners to read syncsHistory again. It is raised once the service calls back, not when the
    // change is asked for.
    session_.environment_.services.encryption->setSyncsHistory(on, [self = QPointer<Encryption>(this)] {
        if (self) {
            self->raiseGeneration();
        }
    });
}

void Encryption::askForHistoryKey() {
    // Only the waiting state asks, so a call after the history has become ready does nothing.
    if (!running() || state_.historyState != E2EHistoryState::waiting) {
        return;
    }
    session_.environment_.services.encryption->askForHistoryKey(
        session_.account().screenName(), std::string(E2EPublish::ownDeviceName), [](bool) {});
}

void Encryption::approveDevice(const std::string& device) {
    forgetDevice(device);
    if (running()) {
        session_.environment_.services.encryption->approve(device, session_.account().screenName(),
                                                           [](bool) {});
    }
}

// Declining is local: the question leaves the list and the service is told nothing.
void Encryption::declineDevice(const std::string& device) {
    forgetDevice(device);
}

void Encryption::forgetDevice(const std::string& device) {
    // keepDevice treats the device in asking_ apart from the others, and that must end once it has
    // been answered.
    if (asking_ == device) {
        asking_.reset();
    }
    if (state_.devicesToApprove.erase(device)) {
        emit devicesToApproveChanged();
    }
}

void Encryption::makeBackupPhrase() {
    if (!running()) {
        return;
    }
    session_.environment_.services.encryption->makeBackupPhrase(
        [self = QPointer<Encryption>(this)](std::optional<std::string> phrase) {
            if (self) {
                self->setBackupPhrase(std::move(phrase));
            }
        });
}

void Encryption::clearBackupPhrase() {
    setBackupPhrase(std::nullopt);
}

// Calls done with false at once when encryption is not running, and with the service's own answer
// when restoring fails or this object is gone. Otherwise done(true) waits until the first history
// pass has ended.
void Encryption::restoreHistory(const std::string& phrase, std::function<void(bool)> done) {
    if (!running()) {
        done(false);
        return;
    }
    session_.environment_.services.encryption->restore(
        phrase, [self = QPointer<Encryption>(this), done](bool restored) {
            if (!restored || !self) {
                done(restored);
                return;
            }
            // Must come before the sync, which returns without fetching anything unless the state
            // is ready.
            self->setHistoryState(E2EHistoryState::ready);
            self->syncHistoryNow([done] { done(true); });
        });
}

// The number itself means nothing; going from 4 to 5 only tells listeners that something they read
// from the service may have changed.
void Encryption::raiseGeneration() {
    assign(&State::e2eGeneration, state_.e2eGeneration + 1, &Encryption::e2eGenerationChanged);
}

void Encryption::setHistoryState(E2EHistoryState value) {
    assign(&State::historyState, value, &Encryption::historyStateChanged);
}

void Encryption::setDevicesToApprove(const std::vector<std::pair<std::string, std::string>>& devices) {
    // Filled through keepDevice, so a long list from outside meets the same bound as devices
    // offered one at a time.
    DevicesToApprove listed{maxDevicesToApprove};
    for (const auto& [device, name] : devices) {
        keepDevice(listed, device, name);
    }
    assign(&State::devicesToApprove, std::move(listed), &Encryption::devicesToApproveChanged);
}

void Encryption::setBackupPhrase(std::optional<std::string> value) {
    assign(&State::backupPhrase, std::move(value), &Encryption::backupPhraseChanged);
}

void Encryption::setProblem(std::optional<std::string> value) {
    assign(&State::problem, std::move(value), &Encryption::problemChanged);
}

void Encryption::waitForStart(WaitingStep batch) {
    // The growing counter gives each batch a key of its own, so no batch replaces another. The
    // callback runs for batches let go past the bound, and the test for 1 logs only the first of
    // them.
    waitingBatches_.put(batchesWaited_++, std::move(batch), [this](uint64_t, const WaitingStep&) {
        if (waitingBatches_.letGo() == 1) {
            Log::session().info("encrypted batches waiting for encryption to start are left to the server "
                                "past the newest " +
                                std::to_string(waitingBatches_.most()));
        }
    });
}

// Ends the wait either way: the flag tells each step whether it can go ahead or has to give up.
// Delivered batches run before the waiting sends.
void Encryption::runWaiting(bool signedOn) {
    starting_ = false;
    // Taken first: a step may start encryption again, and what it queues waits for that start.
    const auto batches = std::exchange(waitingBatches_, Keeping::KeptMap<uint64_t, WaitingStep>());
    const std::vector<WaitingStep> sends = std::exchange(waitingSends_, {});
    for (const auto& [number, batch] : batches) {
        batch(signedOn);
    }
    for (const WaitingStep& send : sends) {
        send(signedOn);
    }
}

void Encryption::offerDevice(const std::string& device, const std::string& name) {
    // A device already listed under the same name emits nothing, so repeated asking stays quiet. A
    // changed name goes on to be kept and announced.
    if (const std::string* known = state_.devicesToApprove.find(device); known != nullptr && *known == name) {
        return;
    }
    keepDevice(state_.devicesToApprove, device, name);
    emit devicesToApproveChanged();
}

void Encryption::keepDevice(DevicesToApprove& waiting, const std::string& device, const std::string& name) {
    // An empty asking_ equals no key, so while no device is being asked about, none is singled
    // out.
    waiting.offer(
        device, name, [this](const std::string& key, const std::string&) { return key == asking_; },
        [&waiting](const std::string&, const std::string&) {
            // Said once a sign-on. The device let go asks again at its next start, so nothing of it is lost.
            if (waiting.letGo() == 1) {
                Log::session().info("own devices asking for the history key are let go past the newest " +
                                    std::to_string(waiting.most()) + " waiting for an answer");
            }
        });
}

// Fetches one pass of history. An empty done is allowed; one that is given is called even when no
// pass can run or this object has gone, so neither restoreHistory nor the loop is left waiting.
// Entries are shown before done is called.
void Encryption::syncHistoryNow(std::function<void()> done) {
    if (!running() || state_.historyState != E2EHistoryState::ready) {
        if (done) {
            done();
        }
        return;
    }
    session_.environment_.services.encryption->syncHistory(
        [self = QPointer<Encryption>(this), done](std::vector<E2EReceived> entries) {
            if (self) {
                self->session_.showHistory(entries);
            }
            if (done) {
                done();
            }
        });
}

void Encryption::keepSyncingHistory() {
    // Stopping first leaves a single loop and moves syncLoop_ on, so the number read below is the
    // new loop's. If it was 3, the new loop is 4, and a pass still carrying 3 ends in passEnded
    // without effect.
    stopSyncingHistory();
    // Made before the first pass because passEnded needs it, and because its presence is what
    // keepsSyncingHistory reports. It is not started until that pass has ended.
    historySync_ = session_.timers_.make();
    const uint64_t loop = syncLoop_;
    syncHistoryNow([self = QPointer<Encryption>(this), loop] {
        if (self) {
            self->passEnded(loop);
        }
    });
}

void Encryption::passEnded(uint64_t loop) {
    if (loop != syncLoop_ || !historySync_) {
        return;
    }
    // The gap runs from the end of a pass, so passes of one loop don't overlap however long one
    // takes. When encryption is not running or the history is not ready, syncHistoryNow calls back
    // at once, so the loop keeps ticking and fetches again when it can.
    historySync_->start(std::chrono::seconds(historyPassGap), [this, loop] {
        syncHistoryNow([self = QPointer<Encryption>(this), loop] {
            if (self) {
                self->passEnded(loop);
            }
        });
    });
}

bool Encryption::keepsSyncingHistory() const {
    return historySync_ != nullptr;
}

void Encryption::stopSyncingHistory() {
    // A pass still in flight finds its loop gone and schedules nothing.
    ++syncLoop_;
    historySync_.reset();
}

// For a sign-on, the loop is stopped and the waiting steps are run off before the state fields
// end. The end of another lifetime touches neither the loop nor the queues.
void Encryption::endLifetime(Lifetime lifetime) {
    if (lifetime == Lifetime::signOn) {
        stopSyncingHistory();
        plainAllowed_.clear();
        toldWaiting_.clear();
        // What still waits for a client ends now: a send fails as the connection is gone, and delivered
        // batches stay with the server, unacknowledged.
        runWaiting(false);
    }
    end(lifetime);
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_encryption.cpp"
