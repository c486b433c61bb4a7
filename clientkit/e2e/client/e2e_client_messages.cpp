// Sealing and sending IMs, remembering sent ones, opening delivered batches in order, and the
// conversation status.
#include "clientkit/e2e/client/e2e_client.hpp"

#include "clientkit/e2e/client/e2e_client_transaction.hpp"
#include "clientkit/logging/log.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin {

// One send's state, shared by its chain of callbacks. A retry passes on the same plan, which is
// how retryLeft limits the whole send and not just one attempt.
struct E2EClient::SendPlan {
    E2EPayload payload;
    std::string to;
    // When set, a listing that comes back for another account fails the send instead of
    // redirecting it.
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
    // Index of the message being opened. Callbacks look the message up through it, so it may move
    // only once that message is finished.
    std::size_t next = 0;
    // In batch order; a message that could not be kept for a storage reason is left out.
    std::vector<std::string> acknowledged;
};

namespace {

E2EClient::Sent failedWith(std::string_view text) {
    return {E2EClient::Sent::Failed{std::string(text)}};
}

} // namespace

void E2EClient::send(const E2EPayload& payload, const std::string& to, std::optional<int64_t> number,
                     const std::string& myName, std::function<void(Sent)> done) {
    attemptSend(std::make_shared<SendPlan>(
        SendPlan{.payload = payload, .to = to, .number = number, .myName = myName, .done = std::move(done)}));
}

// Addressed to the member's own account, so attemptSend gets the own listing as both sides, and
// sealAndSend then narrows it to the one device.
void E2EClient::sendGrant(const E2EPayload& payload, const std::string& device, const std::string& myName,
                          std::function<void(Sent)> done) {
    attemptSend(std::make_shared<SendPlan>(SendPlan{.payload = payload,
                                                    .to = myName,
                                                    .number = account_,
                                                    .myName = myName,
                                                    .onlyOwnDevice = device,
                                                    .done = std::move(done)}));
}

// Fetches the recipient's listing, then the member's own, and settles on failure, plain text or
// sealing. A retry enters here again after both listings were marked stale, so it works from keys
// fetched anew.
void E2EClient::attemptSend(std::shared_ptr<SendPlan> plan) {
    const auto failedLookup = [](const LookupFailure& failure) {
        switch (failure.kind) {
        case LookupFailure::Kind::unreachable:
            return failedWith(unreachableText);
        case LookupFailure::Kind::refused:
            return failedWith(failure.refusal);
        case LookupFailure::Kind::otherAccount:
            break;
        }
        return failedWith(badKeysText);
    };
    currentKeys(plan->to, plan->number, [this, plan, failedLookup](Looked theirs) {
        if (const auto* failure = std::get_if<LookupFailure>(&theirs)) {
            Sent failed = failedLookup(*failure);
            // The recipient's name leads to another account than the one asked for: the session says so.
            if (failure->kind == LookupFailure::Kind::otherAccount) {
                std::get<Sent::Failed>(failed.outcome).nameLeadsTo = failure->listed;
            }
            plan->done(std::move(failed));
            return;
        }
        const Lookup& found = std::get<Lookup>(theirs);
        // The own account is exempt: a message to oneself goes on to sealing even when no device
        // is listed.
        if (found.keys.devices.empty() && found.keys.number != account_) {
            // A member who could read encrypted IMs a moment ago and now lists no device is not quietly
            // written to in the clear; the cache now says plain, so sending again goes unencrypted.
            plan->done(found.hadRecords ? failedWith(downgradeText) : Sent{Sent::Plain{}});
            return;
        }
        // `found` refers into the result of the first lookup, which does not outlive this
        // callback, so the second one captures a copy.
        currentKeys(plan->myName, account_, [this, plan, failedLookup, theirs = found](Looked mine) {
            if (const auto* failure = std::get_if<LookupFailure>(&mine)) {
                plan->done(failedLookup(*failure));
                return;
            }
            sealAndSend(plan, theirs, std::get<Lookup>(mine));
        });
    });
}

// Collects the devices to seal for, seals in a store transaction and sends the result. The own
// devices are included so that the member's other devices can read what was sent from this one.
void E2EClient::sealAndSend(std::shared_ptr<SendPlan> plan, const Lookup& theirs, const Lookup& mine) {
    std::vector<E2EDevice::Recipient> devices;
    // When the recipient is the member's own account, its devices come from the second loop alone;
    // adding them here too would list each one twice.
    if (theirs.keys.number != account_) {
        for (const E2EDeviceKeys& keys : theirs.keys.devices) {
            devices.push_back({.account = theirs.keys.number, .keys = keys});
        }
    }
    for (const E2EDeviceKeys& keys : mine.keys.devices) {
        // This device is never a recipient of its own message. With own devices A (this one), B
        // and C, an ordinary send takes B and C, and a grant to B takes B alone.
        if (keys.device != deviceID_ && (!plan->onlyOwnDevice || keys.device == *plan->onlyOwnDevice)) {
            devices.push_back({.account = account_, .keys = keys});
        }
    }
    // A grant whose device is no longer listed ends here. An ordinary send may go on with an empty
    // list, as when a member with a single device writes to their own account.
    if (plan->onlyOwnDevice && devices.empty()) {
        plan->done(failedWith(badKeysText));
        return;
    }
    const ListedKeys* spelled = listed(theirs.keys.number);
    // Prefers the name as the server spells it over the one the caller passed.
    const std::string name = spelled != nullptr ? spelled->name : plan->to;
    const int64_t theirNumber = theirs.keys.number;
    transact<E2ESend>(
        [payload = plan->payload, name, devices](E2EDevice& device, E2EStore::Extras&) {
            return device.seal(payload, name, devices).send;
        },
        [this, plan, theirNumber](Transacted<E2ESend> sealed) {
            // Whatever made the transaction fail, both listings are marked stale first, so that
            // the retry, or the member's next send, does not reuse the same keys.
            if (!sealed.value) {
                markStale(theirNumber);
                markStale(account_);
                // Reads and clears the flag in one step: the first failure starts over, a second
                // one is reported.
                if (std::exchange(plan->retryLeft, false)) {
                    attemptSend(plan);
                } else {
                    plan->done(failedWith(badKeysText));
                }
                return;
            }
            ask(client::EncryptedIM{.message = *sealed.value},
                [this, plan, theirNumber](std::optional<ServerMessage> reply) {
                    // Without a reply it is unknown whether the server took the message, so it is
                    // not sent again.
                    if (!reply) {
                        plan->done(failedWith(notConnectedText));
                        return;
                    }
                    const auto* error = std::get_if<server::Error>(&*reply);
                    // The server knows a newer device list than the one sealed for. If the retry
                    // is already spent, this error goes to the caller as an ordinary reply, like
                    // other server errors.
                    if (error != nullptr && error->code == ErrorCode::e2eDevicesChanged && plan->retryLeft) {
                        plan->retryLeft = false;
                        markStale(theirNumber);
                        markStale(account_);
                        attemptSend(plan);
                        return;
                    }
                    plan->done(Sent{std::move(*reply)});
                });
        });
}

// Records a sent message in the stored history as the member's own. Nothing is reported back, so a
// failed transaction leaves the message out of the history without telling the caller.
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
            // `syncing` is optional: unset counts as not syncing, and the entry then goes to the
            // history only.
            if (extras.syncing == true) {
                // The list is created on first use. value_or copies the old entries before emplace
                // replaces them, so none are lost.
                extras.pending.emplace(extras.pending.value_or(std::vector<E2EReceived>{})).push_back(entry);
            }
            return true;
        },
        [](Transacted<bool>) {});
}

// A store that cannot be read gives an empty list, which the caller cannot tell from an empty
// history.
void E2EClient::recent(std::function<void(std::vector<E2EReceived>)> done) {
    transact<std::vector<E2EReceived>>(
        [](E2EDevice&, E2EStore::Extras& extras) { return extras.history; },
        [done](Transacted<std::vector<E2EReceived>> read) {
            std::vector<E2EReceived> history = read.value.value_or(std::vector<E2EReceived>{});
            // Stable, so messages with equal times stay in the order they were stored.
            std::stable_sort(history.begin(), history.end(),
                             [](const E2EReceived& a, const E2EReceived& b) { return a.at < b.at; });
            done(std::move(history));
        });
}

// Batches are opened strictly one after another. Only a batch that finds the queue empty starts
// the work; later ones wait until openNext reaches them.
void E2EClient::receive(std::vector<E2EMessage> messages, std::function<void(const E2EReceived&)> deliver,
                        std::function<void(const E2EMessage&)> failed) {
    receiving_.push_back(std::make_shared<ReceiveBatch>(ReceiveBatch{
        .messages = std::move(messages), .deliver = std::move(deliver), .failed = std::move(failed)}));
    if (receiving_.size() == 1) {
        // Started from the event loop, as a task would be: the caller returns first.
        post([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->openNext(self->receiving_.front());
            }
        });
    }
}

// Handles the message at `next`, and finish calls it again for the following one, until the batch
// is acknowledged and the next batch starts. One message is in work at a time, which keeps
// delivery in the order received.
void E2EClient::openNext(std::shared_ptr<ReceiveBatch> batch) {
    if (batch->next == batch->messages.size()) {
        // Nothing in the answer matters, so the next batch does not wait for it: a server that never
        // answers one acknowledgement cannot hold back every later message.
        ask(client::AckEncrypted{.ids = batch->acknowledged}, [](std::optional<ServerMessage>) {});
        // The batch stays at the front until all its messages are finished; removing it earlier
        // would let receive() see an empty queue and start a second run beside this one.
        receiving_.erase(receiving_.begin());
        if (!receiving_.empty()) {
            openNext(receiving_.front());
        }
        return;
    }
    const E2EMessage& message = batch->messages[batch->next];
    // Stays empty when the message names no identity or the name is not valid base64; the store is
    // then asked to open the message without one.
    std::optional<crypto::Bytes> named;
    if (message.fromIdentity) {
        named = crypto::base64Decode(*message.fromIdentity);
    }
    // Must run exactly once per message, on every path. A second call would skip a message, and a
    // missing one would stall this batch and all those queued behind it.
    auto finish = [this, batch](Outcome outcome, const std::optional<E2EReceived>& received) {
        const E2EMessage& message = batch->messages[batch->next];
        switch (outcome) {
        case Outcome::delivered:
            batch->acknowledged.push_back(message.id);
            batch->deliver(*received);
            break;
        case Outcome::failed:
            batch->acknowledged.push_back(message.id);
            batch->failed(message);
            break;
        case Outcome::ignored:
            batch->acknowledged.push_back(message.id);
            break;
        case Outcome::redeliver:
            break;
        }
        ++batch->next;
        openNext(batch);
    };
    // Turns the final result of opening into an outcome. Only a storage failure leaves the message
    // with the server; other failures are acknowledged, since opening it again would not help.
    auto opened = [this, batch, finish](Transacted<E2EReceived> result) {
        const E2EMessage& message = batch->messages[batch->next];
        if (result.failure == Failure::storage) {
            // Not kept, so not acknowledged: the server delivers it again, and nothing claims it failed.
            finish(Outcome::redeliver, std::nullopt);
        } else if (!result.value) {
            finish(Outcome::failed, std::nullopt);
        } else if (result.value->control && result.value->control->historyKey) {
            checkGrant(message, *result.value, finish);
        } else {
            finish(Outcome::delivered, result.value);
        }
    };
    // The first try uses the identity the message names. Only an encryption failure leads to a
    // second try with the server's listing, as new keys cannot cure a storage failure.
    openOne(message, named, [this, batch, opened, finish](Transacted<E2EReceived> first) {
        if (first.value || first.failure == Failure::storage) {
            opened(std::move(first));
            return;
        }
        const E2EMessage& message = batch->messages[batch->next];
        // The sender's device may be new to this one, or its keys may have changed: its identity as the
        // server lists it now, after the member has been told of the change.
        lookUp(utf8Of(message.from), {.number = message.fromNumber, .heldDevice = message.fromDevice},
               [this, batch, opened, finish](Looked looked) {
                   const E2EMessage& message = batch->messages[batch->next];
                   // Only a passing failure is left for redelivery. A lasting one falls through
                   // with no identity, and the message is reported as failed below.
                   if (std::holds_alternative<LookupFailure>(looked) &&
                       std::get<LookupFailure>(looked).passing()) {
                       // A passing failure: the server keeps it and delivers it again.
                       Log::session().error(
                           "encryption: the keys of a message's sender could not be fetched; "
                           "message " +
                           message.id + " is left for the server to deliver again");
                       finish(Outcome::redeliver, std::nullopt);
                       return;
                   }
                   std::optional<crypto::Bytes> identity;
                   if (const auto* found = std::get_if<Lookup>(&looked)) {
                       const auto& devices = found->keys.devices;
                       const auto device =
                           std::find_if(devices.begin(), devices.end(), [&](const E2EDeviceKeys& one) {
                               return one.device == message.fromDevice;
                           });
                       if (device != devices.end()) {
                           identity = crypto::base64Decode(device->identity);
                       }
                   }
                   // Reached without an identity when the lookup failed for good, the sending
                   // device is not listed, or its listed identity does not decode.
                   if (!identity) {
                       finish(Outcome::failed, std::nullopt);
                       return;
                   }
                   // Hands over to `opened` directly, so there is no third try.
                   openOne(message, identity, opened);
               });
    });
}

// Decides whether a received history key is accepted. It uses lookUp rather than currentKeys, so a
// cached listing is not enough. A rejected grant is acknowledged but not delivered, while a
// passing lookup failure leaves it for redelivery.
void E2EClient::checkGrant(const E2EMessage& message, const E2EReceived& received,
                           std::function<void(Outcome, const std::optional<E2EReceived>&)> finish) {
    // Only an own device this device sees in the account's listing now may hand it the history key:
    // that device then shows among the member's devices, where it can be signed off.
    lookUp(message.to, {.number = account_}, [this, message, received, finish](Looked looked) {
        const auto* own = std::get_if<Lookup>(&looked);
        if (own == nullptr) {
            if (std::get<LookupFailure>(looked).passing()) {
                finish(Outcome::redeliver, std::nullopt);
            } else {
                Log::session().error("encryption: a history key from device " + message.fromDevice +
                                     " was ignored: the account's listing did not come back for it");
                finish(Outcome::ignored, std::nullopt);
            }
            return;
        }
        const auto& devices = own->keys.devices;
        const auto giver = std::find_if(devices.begin(), devices.end(), [&](const E2EDeviceKeys& one) {
            return one.device == message.fromDevice && one.device != deviceID_;
        });
        // The account is checked as well as the device id, because the listing searched is the
        // member's own and a matching id in a message from another account proves nothing.
        if (message.fromNumber != account_ || giver == devices.end()) {
            Log::session().error("encryption: a history key from device " + message.fromDevice +
                                 ", which is not in this account's key listing, was ignored");
            finish(Outcome::ignored, std::nullopt);
            return;
        }
        // Recorded before delivery, so the giver is already known when the deliver callback runs.
        // A device without a name is recorded by its id.
        grants_.put(*received.control->historyKey, giver->name.empty() ? giver->device : giver->name);
        finish(Outcome::delivered, received);
    });
}

// Goes through onWorker rather than transact because the store's open() does the work itself. The
// store, message and account are captured by copy, so the worker does not read the client's
// members.
void E2EClient::openOne(const E2EMessage& message, const std::optional<crypto::Bytes>& identity,
                        std::function<void(Transacted<E2EReceived>)> done) {
    onWorker<E2EReceived>([store = store_, message, identity,
                           account = account_](Snapshot&) { return store.open(message, account, identity); },
                          std::move(done));
}

} // namespace velmorin
