// The history key between the member's devices: the start decision, asking for the key, granting it to
// one approved device, taking a grant, the backup phrase and restoring from it.
#include "clientkit/e2e/client/e2e_client.hpp"

#include "clientkit/e2e/client/e2e_client_transaction.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "crypto/encoding/base64.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using Key = std::optional<crypto::Bytes>;

// The text stays empty because the control is the whole message; fetchNext recognises such an
// entry by its control and leaves it out of what it hands on.
E2EPayload controlPayload(E2EControl control) {
    return E2EPayload{.text = "", .control = std::move(control)};
}

// Only the server's own Sent reply counts. A Failed or Plain outcome, or any other server message,
// comes out as false.
bool wasSent(const E2EClient::Sent& sent) {
    const auto* reply = std::get_if<ServerMessage>(&sent.outcome);
    return reply != nullptr && std::holds_alternative<server::Sent>(*reply);
}

} // namespace

// The result has two layers. An absent outer value means the transaction failed, an absent inner
// one means the store was read and holds no key, so callers must test held.value before they look
// at *held.value.
void E2EClient::readHistoryKey(std::function<void(Transacted<Key>)> done) {
    transact<Key>([](E2EDevice&, E2EStore::Extras& extras) { return extras.historyKey; }, std::move(done));
}

void E2EClient::readsHistoryKey(std::function<void(bool)> done) {
    readHistoryKey([done](Transacted<Key> held) { done(held.value && *held.value); });
}

// Each question is asked in the callback of the one before: a held key, the own devices, the
// stored chunks, the backup. A new key is made only when all four turn up nothing, and a question
// that gets no proper answer ends in unavailable instead of counting as nothing.
void E2EClient::startHistory(const std::string& myName, std::function<void(E2EHistoryState)> done) {
    readHistoryKey([this, myName, done](Transacted<Key> held) {
        if (!held.value) {
            // Unreadable is not "no key": deciding now could fork the account's key.
            done(E2EHistoryState::unavailable);
            return;
        }
        if (*held.value) {
            // Ready is reported however the pass went, since holding the key is what decides the
            // state; without a connection the pass simply ends with no entries.
            syncHistory([done](std::vector<E2EReceived>) { done(E2EHistoryState::ready); });
            return;
        }
        // Passing account_ makes fetchKeys refuse a listing for another account, so a name that
        // now leads elsewhere cannot pass for this member's device list.
        fetchKeys(myName, account_, [this, done](std::optional<AccountKeys> own) {
            if (!own) {
                // Without the device list this may well not be the account's first device.
                done(E2EHistoryState::unavailable);
                return;
            }
            // A listing of only this device gives false, and so does an empty one; this device
            // plus one other gives true.
            const bool otherDevice =
                std::any_of(own->devices.begin(), own->devices.end(),
                            [&](const E2EDeviceKeys& keys) { return keys.device != deviceID_; });
            // Asked without a starting time and without looking at the chunks' key ids: a chunk
            // under any key shows that the account already had one.
            ask(client::ListHistory{}, [this, done, otherDevice](std::optional<ServerMessage> listed) {
                const auto* list = listed ? std::get_if<server::HistoryList>(&*listed) : nullptr;
                if (list == nullptr) {
                    done(E2EHistoryState::unavailable);
                    return;
                }
                const bool chunks = !list->chunks.empty();
                ask(client::GetHistoryBackup{}, [this, done, otherDevice,
                                                 chunks](std::optional<ServerMessage> kept) {
                    const auto* backup = kept ? std::get_if<server::HistoryBackup>(&*kept) : nullptr;
                    if (backup == nullptr) {
                        done(E2EHistoryState::unavailable);
                        return;
                    }
                    // One sign is enough. A sole device with no chunks but a stored backup still
                    // waits, because restore can bring back the key that the backup wraps, while a
                    // second key would split the history.
                    if (otherDevice || chunks || backup->wrapped) {
                        done(E2EHistoryState::waiting);
                        return;
                    }
                    transact<bool>(
                        [key = E2ECryptoRandom::bytes(historyKeyBytes)](E2EDevice&,
                                                                        E2EStore::Extras& extras) {
                            // A key that arrived meanwhile (a grant) is the account's; it stays.
                            if (!extras.historyKey) {
                                extras.historyKey = key;
                            }
                            // True also when the arrived key was kept, because a key is held
                            // either way; only a failed transaction leaves the value absent.
                            return true;
                        },
                        [this, done](Transacted<bool> stored) {
                            if (!stored.value) {
                                done(E2EHistoryState::unavailable);
                                return;
                            }
                            // The pass reads the key from the store again, so it works with
                            // whichever key was kept.
                            syncHistory([done](std::vector<E2EReceived>) { done(E2EHistoryState::ready); });
                        });
                });
            });
        });
    });
}

void E2EClient::askForHistoryKey(const std::string& myName, const std::string& deviceName,
                                 std::function<void(bool)> done) {
    readHistoryKey([this, myName, deviceName, done](Transacted<Key> held) {
        // Here a held key is a reason to stop as well, so false can also mean that there was
        // nothing to ask for.
        if (!held.value || *held.value) {
            done(false);
            return;
        }
        // Addressed to the member's own account, with this device's id as the one that wants the
        // key. True means only that the server took the request; the key itself comes later, if a
        // device approves, as a grant through apply.
        send(controlPayload(E2EControl{.wantsHistoryKey = deviceID_, .name = deviceName}), myName, account_,
             myName, [done](Sent sent) { done(wasSent(sent)); });
    });
}

void E2EClient::approve(const std::string& device, const std::string& myName,
                        std::function<void(bool)> done) {
    readHistoryKey([this, device, myName, done](Transacted<Key> held) {
        // Refused when the store cannot be read, when there is no key to give, and when the device
        // named is this one.
        if (!held.value || !*held.value || device == deviceID_) {
            done(false);
            return;
        }
        // Only a device the server lists for the member's own account now, and only that one, can
        // open the grant: the other own devices never see the key through it.
        fetchKeys(myName, account_,
                  [this, device, myName, done, key = **held.value](std::optional<AccountKeys> own) {
                      const bool listed = own && std::any_of(own->devices.begin(), own->devices.end(),
                                                             [&](const E2EDeviceKeys& keys) {
                                                                 return keys.device == device;
                                                             });
                      if (!listed) {
                          done(false);
                          return;
                      }
                      // The key travels as base64 text, the form apply looks up and decodes, and
                      // forDevice makes apply on another device drop the grant.
                      sendGrant(controlPayload(
                                    E2EControl{.historyKey = crypto::base64Encode(key), .forDevice = device}),
                                device, myName, [done](Sent sent) { done(wasSent(sent)); });
                  });
    });
}

// The steps go from addressee to known giver to key length to store, and finish runs on each path,
// so a caller waiting on done is not left hanging.
void E2EClient::apply(const E2EControl& control, std::function<void()> done) {
    const auto finish = [done] {
        if (done) {
            done();
        }
    };
    // A control without forDevice is open to any device. One for another device is normal traffic
    // and is dropped without a log line.
    if ((control.forDevice && *control.forDevice != deviceID_) || !control.historyKey) {
        finish();
        return;
    }
    const std::string* giver = grants_.find(*control.historyKey);
    if (giver == nullptr) {
        Log::session().error("encryption: a history key that no listed own device sent was ignored");
        finish();
        return;
    }
    // Copied before the erase, because giver points into the map entry that the next line removes.
    const std::string from = *giver;
    // The grant is used up here, whether or not its key is stored in the end; applying the same
    // control again finds no giver unless the grant was received anew.
    grants_.erase(*control.historyKey);
    auto key = crypto::base64Decode(*control.historyKey);
    if (!key || key->size() != historyKeyBytes) {
        finish();
        return;
    }
    transact<bool>(
        [key = std::move(*key)](E2EDevice&, E2EStore::Extras& extras) {
            // A held key is the account's; a grant never replaces it.
            if (!extras.historyKey) {
                extras.historyKey = key;
                // True only when this grant supplied the key, so that a grant arriving after a key
                // is held does not change historyKeyFrom_.
                return true;
            }
            return false;
        },
        [this, finish, from](Transacted<bool> taken) {
            if (taken.value == true) {
                historyKeyFrom_ = from;
                Log::session().info("encryption: the history key came from own device " + from);
            }
            finish();
        });
}

void E2EClient::setSyncsHistory(bool on, std::function<void()> done) {
    transact<bool>(
        [on](E2EDevice&, E2EStore::Extras& extras) {
            extras.syncing = on;
            // Switching on queues the whole history in place of what was pending: with five
            // entries kept and two of them pending, all five go up, including those added while
            // the switch was off. Switching off empties the queue, but the history on this device
            // stays.
            extras.pending = on ? extras.history : std::vector<E2EReceived>{};
            return true;
        },
        [this, on, done](Transacted<bool>) {
            if (!on) {
                if (done) {
                    done();
                }
                return;
            }
            // Runs even if the transaction failed; the pass reads the switch from the store itself
            // and so follows what is really stored there.
            syncHistory([done](std::vector<E2EReceived>) {
                if (done) {
                    done();
                }
            });
        });
}

void E2EClient::makeBackupPhrase(std::function<void(std::optional<std::string>)> done) {
    readHistoryKey([this, done](Transacted<Key> held) {
        if (!held.value || !*held.value) {
            done(std::nullopt);
            return;
        }
        std::string phrase = E2EHistoryCrypto::newPhrase();
        std::string wrapped;
        try {
            wrapped = E2EHistoryCrypto::wrap(**held.value, phrase);
        } catch (const std::exception&) {
            done(std::nullopt);
            return;
        }
        ask(client::SetHistoryBackup{.wrapped = wrapped}, [done, phrase](std::optional<ServerMessage> reply) {
            // The phrase is handed out only after the server confirmed the wrapped key. Otherwise
            // the member could write down a phrase for a backup that was not stored.
            done(reply && std::holds_alternative<server::Ok>(*reply) ? std::optional(phrase) : std::nullopt);
        });
    });
}

void E2EClient::restore(const std::string& phrase, std::function<void(bool)> done) {
    ask(client::GetHistoryBackup{}, [this, phrase, done](std::optional<ServerMessage> reply) {
        const auto* backup = reply ? std::get_if<server::HistoryBackup>(&*reply) : nullptr;
        if (backup == nullptr || !backup->wrapped) {
            done(false);
            return;
        }
        auto key = E2EHistoryCrypto::unwrap(*backup->wrapped, phrase);
        // Checked before the store is touched, so a phrase that yields no key of 32 bytes leaves
        // the held key and the read mark as they were.
        if (!key || key->size() != historyKeyBytes) {
            done(false);
            return;
        }
        transact<bool>(
            [key = std::move(*key)](E2EDevice&, E2EStore::Extras& extras) {
                // An absent key also compares as different, so a device that had none starts from
                // the full list too.
                if (extras.historyKey != key) {
                    // Chunks under the restored key were passed over while another key was held; list
                    // them all again.
                    extras.historyReadThrough.reset();
                }
                // Unlike a grant, a restore replaces a held key. Entries still pending are sealed
                // under the new key, because each pass reads the key as it starts.
                extras.historyKey = key;
                return true;
            },
            [done](Transacted<bool> stored) { done(stored.value.has_value()); });
    });
}

} // namespace velmorin
