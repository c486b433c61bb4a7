// Sealing and sending IMs, remembering sent ones, opening delivered batches in order, and the
// conversation status.
#include "clientkit/e2e/client/e2e_client.hpp"

#include "clientkit/e2e/client/e2e_client_transaction.hpp"
#include "crypto/encoding/base64.hpp"

#include <algorithm>

namespace velmorin {

struct E2EClient::SendPlan {
    E2EPayload payload;
    std::string to;
    std::optional<int64_t> number;
    std::string myName;
    // Set for a history-key grant: sealed for this one device of the member's own account alone.
    std::optional<std::string> onlyOwnDevice;
    std::function<void(Sent)> done;
    // One retry per send, whichever of a failed sealing or a changed device list uses it.
    bool retryLeft = true;
};

struct E2EClient::ReceiveBatch {
    std::vector<E2EMessage> messages;
    std::function<void(const E2EReceived&)> deliver;
    std::function<void(const E2EMessage&)> failed;
    std::size_t next = 0;
    // In batch order; a message that could not be kept for a storage reason is left out.
    std::vector<std::string> acknowledged;
};

namespace {

E2EClient::Sent failedWith(std::string_view text) { return {E2EClient::Sent::Failed{std::string(text)}}; }

} // namespace

void E2EClient::send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
                     const std::string& myName, std::function<void(Sent)> done) {
    attemptSend(std::make_shared<SendPlan>(
        SendPlan{.payload = payload, .to = to, .number = number, .myName = myName, .done = std::move(done)}));
}

void E2EClient::sendGrant(const E2EPayload& payload, const std::string& device, const std::string& myName,
                          std::function<void(Sent)> done) {
    attemptSend(std::make_shared<SendPlan>(SendPlan{.payload = payload,
                                                    .to = myName,
                                                    .number = account_,
                                                    .myName = myName,
                                                    .onlyOwnDevice = device,
                                                    .done = std::move(done)}));
}

void E2EClient::attemptSend(std::shared_ptr<SendPlan> plan) {
    currentKeys(plan->to, plan->number, [this, plan](std::optional<Lookup> theirs) {
        if (!theirs) {
            plan->done(failedWith(unreachableText));
            return;
        }
        if (theirs->keys.devices.empty() && theirs->keys.number != account_) {
            // A member who could read encrypted IMs a moment ago and now lists no device is not quietly
            // written to in the clear; the cache now says plain, so sending again goes unencrypted.
            plan->done(theirs->hadRecords ? failedWith(downgradeText) : Sent{Sent::Plain{}});
            return;
        }
        currentKeys(plan->myName, account_, [this, plan, theirs = *theirs](std::optional<Lookup> mine) {
            if (!mine) {
                plan->done(failedWith(unreachableText));
                return;
            }
            sealAndSend(plan, theirs, *mine);
        });
    });
}

void E2EClient::sealAndSend(std::shared_ptr<SendPlan> plan, const Lookup& theirs, const Lookup& mine) {
    std::vector<E2EDevice::Recipient> devices;
    if (theirs.keys.number != account_) {
        for (const E2EDeviceKeys& keys : theirs.keys.devices) {
            devices.push_back({.account = theirs.keys.number, .keys = keys});
        }
    }
    for (const E2EDeviceKeys& keys : mine.keys.devices) {
        if (keys.device != deviceID_ && (!plan->onlyOwnDevice || keys.device == *plan->onlyOwnDevice)) {
            devices.push_back({.account = account_, .keys = keys});
        }
    }
    if (plan->onlyOwnDevice && devices.empty()) {
        plan->done(failedWith(badKeysText));
        return;
    }
    const auto spelled = names_.find(theirs.keys.number);
    const std::string name = spelled != names_.end() ? spelled->second : plan->to;
    const int64_t theirNumber = theirs.keys.number;
    transact<E2ESend>(
        [payload = plan->payload, name, devices](E2EDevice& device, E2EStore::Extras&) {
            return device.seal(payload, name, devices).send;
        },
        [this, plan, theirNumber](Transacted<E2ESend> sealed) {
            if (!sealed.value) {
                stale_.insert(theirNumber);
                stale_.insert(account_);
                if (std::exchange(plan->retryLeft, false)) {
                    attemptSend(plan);
                } else {
                    plan->done(failedWith(badKeysText));
                }
                return;
            }
            ask(client::EncryptedIM{.message = *sealed.value},
                [this, plan, theirNumber](std::optional<ServerMessage> reply) {
                    if (!reply) {
                        plan->done(failedWith(notConnectedText));
                        return;
                    }
                    const auto* error = std::get_if<server::Error>(&*reply);
                    if (error != nullptr && error->code == ErrorCode::e2eDevicesChanged && plan->retryLeft) {
                        plan->retryLeft = false;
                        stale_.insert(theirNumber);
                        stale_.insert(account_);
                        attemptSend(plan);
                        return;
                    }
                    plan->done(Sent{std::move(*reply)});
                });
        });
}

void E2EClient::remember(const E2EPayload& payload, const std::string& id, int64_t at, const std::string& to,
                         int64_t number, const std::string& myName) {
    const E2EReceived entry{.id = id,
                            .at = at,
                            .from = myName,
                            .fromNumber = account_,
                            .with = to,
                            .withNumber = number,
                            .mine = true,
                            .text = payload.text,
                            .style = payload.style};
    transact<bool>(
        [entry](E2EDevice&, E2EStore::Extras& extras) {
            extras.history.push_back(entry);
            if (extras.syncing == true) {
                extras.pending.emplace(extras.pending.value_or(std::vector<E2EReceived>{})).push_back(entry);
            }
            return true;
        },
        [](Transacted<bool>) {});
}

void E2EClient::recent(std::function<void(std::vector<E2EReceived>)> done) {
    transact<std::vector<E2EReceived>>(
        [](E2EDevice&, E2EStore::Extras& extras) { return extras.history; },
        [done](Transacted<std::vector<E2EReceived>> read) {
            std::vector<E2EReceived> history = read.value.value_or(std::vector<E2EReceived>{});
            std::stable_sort(history.begin(), history.end(),
                             [](const E2EReceived& a, const E2EReceived& b) { return a.at < b.at; });
            done(std::move(history));
        });
}

void E2EClient::receive(std::vector<E2EMessage> messages, std::function<void(const E2EReceived&)> deliver,
                        std::function<void(const E2EMessage&)> failed) {
    receiving_.push_back(std::make_shared<ReceiveBatch>(
        ReceiveBatch{.messages = std::move(messages), .deliver = std::move(deliver), .failed = std::move(failed)}));
    if (receiving_.size() == 1) {
        // Started from the event loop, as a task would be: the caller returns first.
        post([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->openNext(self->receiving_.front());
            }
        });
    }
}

void E2EClient::openNext(std::shared_ptr<ReceiveBatch> batch) {
    if (batch->next == batch->messages.size()) {
        ask(client::AckEncrypted{.ids = batch->acknowledged}, [this](std::optional<ServerMessage>) {
            receiving_.erase(receiving_.begin());
            if (!receiving_.empty()) {
                openNext(receiving_.front());
            }
        });
        return;
    }
    const E2EMessage& message = batch->messages[batch->next];
    std::optional<crypto::Bytes> named;
    if (message.fromIdentity) {
        named = crypto::base64Decode(*message.fromIdentity);
    }
    auto opened = [this, batch](Transacted<E2EReceived> result, bool lastTry) {
        const E2EMessage& message = batch->messages[batch->next];
        if (result.failure == Failure::storage) {
            // Not kept, so not acknowledged: the server delivers it again, and nothing claims it failed.
        } else if (result.value) {
            batch->acknowledged.push_back(message.id);
            batch->deliver(*result.value);
        } else if (lastTry) {
            batch->acknowledged.push_back(message.id);
            batch->failed(message);
        } else {
            return false;
        }
        ++batch->next;
        openNext(batch);
        return true;
    };
    openOne(message, named, [this, batch, opened](Transacted<E2EReceived> first) {
        if (opened(first, false)) {
            return;
        }
        const E2EMessage& message = batch->messages[batch->next];
        // The sender's device may be new to this one: its identity as the server lists it now.
        fetchKeys(message.from, [this, batch, opened](std::optional<AccountKeys> keys) {
            const E2EMessage& message = batch->messages[batch->next];
            std::optional<crypto::Bytes> identity;
            if (keys) {
                const auto device = std::find_if(keys->devices.begin(), keys->devices.end(),
                                                  [&](const E2EDeviceKeys& one) { return one.device == message.fromDevice; });
                if (device != keys->devices.end()) {
                    identity = crypto::base64Decode(device->identity);
                }
            }
            if (!identity) {
                opened(Transacted<E2EReceived>{.failure = Failure::encryption}, true);
                return;
            }
            openOne(message, identity, [opened](Transacted<E2EReceived> second) { opened(second, true); });
        });
    });
}

void E2EClient::openOne(const E2EMessage& message, const std::optional<crypto::Bytes>& identity,
                        std::function<void(Transacted<E2EReceived>)> done) {
    onWorker<E2EReceived>([store = store_, message, identity, account = account_](
                              Snapshot&) { return store.open(message, account, identity); },
                          std::move(done));
}

} // namespace velmorin
