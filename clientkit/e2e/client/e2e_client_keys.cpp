// Publishing this device's keys, fetching and caching other accounts' device keys, and the safety number.
#include "clientkit/e2e/client/e2e_client.hpp"

#include "clientkit/e2e/client/e2e_client_transaction.hpp"
#include "clientkit/e2e/safety/e2e_safety_number.hpp"
#include "clientkit/logging/log.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <utility>

namespace velmorin {
namespace {

// The fallback when no clock_ is set: wall-clock time as seconds since the Unix epoch, with the
// fraction kept by the double.
E2EDate dateOfNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return E2EDate::fromUnixSeconds(std::chrono::duration<double>(since).count());
}

// An identity that does not decode as base64 is skipped, so the result can be shorter than the
// list and its indexes need not match the devices. Order and duplicates are kept.
std::vector<crypto::Bytes> identitiesOf(const std::vector<E2EDeviceKeys>& devices) {
    std::vector<crypto::Bytes> out;
    for (const E2EDeviceKeys& device : devices) {
        if (auto identity = crypto::base64Decode(device.identity)) {
            out.push_back(std::move(*identity));
        }
    }
    return out;
}

} // namespace

// Rotates the signed prekey in the store, sends the resulting publication, stores the fetch token
// if the reply has one, and then refills one-time prekeys if the server runs low. Each step starts
// in the callback of the one before, and done(false) is possible only until the server has
// acknowledged the keys.
void E2EClient::publish(std::string name, std::optional<std::string> platform,
                        std::function<void(bool)> done) {
    // Read once, so the rotation and a later refill are dated by the same moment however long the
    // server takes to answer.
    const E2EDate now = clock_ ? clock_() : dateOfNow();
    transact<E2EPublish>(
        [name, platform, now](E2EDevice& device, E2EStore::Extras&) {
            device.rotateSignedPrekey(now);
            return device.publication(name, platform);
        },
        [this, name, platform, now, done](Transacted<E2EPublish> made) {
            if (!made.value) {
                done(false);
                return;
            }
            ask(client::PublishKeys{.keys = *made.value},
                [this, name, platform, now, done](std::optional<ServerMessage> reply) {
                    const auto* published = reply ? std::get_if<server::KeysPublished>(&*reply) : nullptr;
                    if (published == nullptr) {
                        done(false);
                        return;
                    }
                    // Doubles as the callback of the token transaction, whose result it ignores: a
                    // token that could not be stored does not turn an acknowledged publication
                    // into a failure. The refill decision is copied out as a bool because
                    // `published` points into the reply, which is gone when the transaction
                    // finishes.
                    const auto next = [this, name, platform, now, done,
                                       refill = published->oneTimePrekeys < refillBelow](Transacted<bool>) {
                        if (refill) {
                            refillPrekeys(name, platform, now, done);
                        } else {
                            done(true);
                        }
                    };
                    if (!published->fetchToken) {
                        next({});
                        return;
                    }
                    // Kept before anything is reported, so what follows the publication finds the new token.
                    transact<bool>(
                        [token = *published->fetchToken](E2EDevice&, E2EStore::Extras& extras) {
                            extras.fetchToken = token;
                            return true;
                        },
                        next);
                });
        });
}

// Reached only after a publication was acknowledged, so it reports true even if the new prekeys
// could not be made, and does not wait for the server's answer to them.
void E2EClient::refillPrekeys(std::string name, std::optional<std::string> platform, E2EDate now,
                              std::function<void(bool)> done) {
    transact<E2EPublish>(
        [name, platform, now](E2EDevice& device, E2EStore::Extras&) {
            device.makeOneTimePrekeys(E2EDevice::oneTimeBatch, now);
            return device.publication(name, platform, E2EDevice::oneTimeBatch);
        },
        [this, done](Transacted<E2EPublish> refill) {
            if (refill.value) {
                // The refill's reply changes nothing: the keys were acknowledged already.
                ask(client::PublishKeys{.keys = *refill.value}, [](std::optional<ServerMessage>) {});
            }
            done(true);
        });
}

// Always asks the server. The listing passes through in a fixed order: checked against the account
// asked for, put in the cache, applied to the stored records, announced through the change
// callbacks, and only then given to `done`. A caller such as openNext relies on the announcements
// coming first.
void E2EClient::lookUp(const std::string& name, const LookupFor& asked, std::function<void(Looked)> done) {
    ask(client::GetKeys{.name = name}, [this, asked, done](std::optional<ServerMessage> reply) {
        // Null both for a missing reply and for a reply of another type; the refusal check below
        // tells the two apart. A refusal without text is reported as unreachable.
        const auto* keys = reply ? std::get_if<server::Keys>(&*reply) : nullptr;
        if (keys == nullptr) {
            // A refusal (such as no member by that name) is the server's answer, not a server out of reach.
            const auto* refused = reply ? std::get_if<server::Error>(&*reply) : nullptr;
            done(
                refused != nullptr && !refused->message.empty()
                    ? LookupFailure{.kind = LookupFailure::Kind::refused, .refusal = utf8Of(refused->message)}
                    : LookupFailure{.kind = LookupFailure::Kind::unreachable});
            return;
        }
        // Without a number in the request there is nothing to compare, and whichever account the
        // name leads to is accepted.
        if (asked.number && keys->number != *asked.number) {
            // A listing for another member would have the message sealed for them, or their device
            // speak for the one asked about: nothing of it is taken.
            Log::session().error("encryption: a key listing asked for account " +
                                 std::to_string(*asked.number) + " came back for account " +
                                 std::to_string(keys->number) + "; ignored");
            done(LookupFailure{.kind = LookupFailure::Kind::otherAccount, .listed = keys->number});
            return;
        }
        ListedKeys fresh{.devices = keys->devices, .name = utf8Of(keys->name)};
        // The own listing is kept apart from the others, and listed() makes the same split. The
        // cache is filled before the transaction, so it holds the new listing even if the store
        // update fails.
        if (keys->number == account_) {
            ownKeys_ = std::move(fresh);
        } else {
            othersKeys_.put(keys->number, std::move(fresh));
        }
        struct Applied {
            bool hadRecords = false;
            std::vector<E2EDevice::Change> changes;
        };
        transact<Applied>(
            [number = keys->number, devices = keys->devices](E2EDevice& device, E2EStore::Extras&) {
                // Read before update() changes the records. If an account had one recorded device
                // and now lists none, this is still true, and attemptSend refuses instead of
                // falling back to plain text.
                Applied applied{.hadRecords = !device.devices(number).empty()};
                applied.changes = device.update(number, devices);
                return applied;
            },
            [this, done, asked, found = *keys](Transacted<Applied> applied) {
                // Without the update this device may still hold records of the account; a send then errs
                // on the side of not falling back to plain text.
                const bool hadRecords = applied.value ? applied.value->hadRecords : true;
                // A failed transaction gives an empty list, so no callback runs.
                for (E2EDevice::Change change :
                     applied.value ? applied.value->changes : std::vector<E2EDevice::Change>{}) {
                    // Marks a change to the very device whose message is waiting to be opened, so
                    // the listener can tell it from changes unrelated to that message.
                    change.beforeMessage = asked.heldDevice && change.device == *asked.heldDevice &&
                                           change.kind != E2EDevice::Change::Kind::removed;
                    if (found.number == account_) {
                        // New keys under a known id are a new device as far as the member can tell.
                        if (change.kind != E2EDevice::Change::Kind::removed && onOwnDeviceAdded) {
                            onOwnDeviceAdded(change.device, change.name);
                        }
                    } else if (onDevicesChanged) {
                        onDevicesChanged(utf8Of(found.name), change);
                    }
                }
                done(Lookup{.keys = {.number = found.number, .devices = found.devices},
                            .hadRecords = hadRecords});
            });
    });
}

void E2EClient::fetchKeys(const std::string& name, std::function<void(std::optional<AccountKeys>)> done) {
    fetchKeys(name, std::nullopt, std::move(done));
}

// Reduces the lookup to keys or nothing; callers that need the reason for a failure use lookUp or
// currentKeys.
void E2EClient::fetchKeys(const std::string& name, std::optional<int64_t> number,
                          std::function<void(std::optional<AccountKeys>)> done) {
    lookUp(name, {.number = number}, [done](Looked looked) {
        auto* found = std::get_if<Lookup>(&looked);
        done(found != nullptr ? std::optional(std::move(found->keys)) : std::nullopt);
    });
}

// Answers from the cache when it can. The cache is keyed by account number, so a request by name
// alone goes to the server every time, as does one for a stale entry.
void E2EClient::currentKeys(const std::string& name, std::optional<int64_t> number,
                            std::function<void(Looked)> done) {
    if (const ListedKeys* cached = number ? listed(*number) : nullptr; cached != nullptr && !cached->stale) {
        // Runs `done` before returning, unlike the path through the server. Stored records are not
        // consulted here, so hadRecords is not filled in.
        done(Lookup{.keys = {.number = *number, .devices = cached->devices}});
        return;
    }
    lookUp(name, {.number = number}, std::move(done));
}

void E2EClient::devicesChanged(int64_t number) {
    markStale(number);
}

// The pointer reaches into the cache, where the next lookup of the account overwrites the entry.
// Use it at once and copy what a later callback needs.
const E2EClient::ListedKeys* E2EClient::listed(int64_t number) const {
    if (number == account_) {
        return ownKeys_ ? &*ownKeys_ : nullptr;
    }
    return othersKeys_.find(number);
}

E2EClient::ListedKeys* E2EClient::listed(int64_t number) {
    return const_cast<ListedKeys*>(std::as_const(*this).listed(number));
}

// The entry stays in place: currentKeys and status stop relying on it, while its name and its
// devices remain readable for sealAndSend and safetyNumber.
void E2EClient::markStale(int64_t number) {
    // Keys not held are asked for anyway.
    if (ListedKeys* held = listed(number)) {
        held->stale = true;
    }
}

// Works from cached listings alone, stale ones included, and never asks the server. There is no
// number until the other account's listing is cached with at least one device.
std::optional<std::string> E2EClient::safetyNumber(int64_t with) {
    const ListedKeys* theirs = listed(with);
    if (theirs == nullptr || theirs->devices.empty()) {
        return std::nullopt;
    }
    // Starts from this device's own identity, so it counts even before the own listing is fetched;
    // the set drops the duplicate when the listing contains it too.
    std::set<crypto::Bytes> mine{identityPublic_};
    if (ownKeys_) {
        for (crypto::Bytes& identity : identitiesOf(ownKeys_->devices)) {
            mine.insert(std::move(identity));
        }
    }
    std::vector<crypto::Bytes> their = identitiesOf(theirs->devices);
    // The number takes a thousand hash rounds per key; views ask on every draw.
    SafetyMemo& memo = safetyMemos_.at(with);
    // Recomputed when the keys of either side differ from those the memo was made from. An empty
    // number marks a memo not filled yet.
    if (memo.number.empty() || memo.mine != mine || memo.theirs != their) {
        memo = SafetyMemo{.mine = mine,
                          .theirs = their,
                          .number = E2ESafetyNumber::make(account_, {mine.begin(), mine.end()}, with, their)};
    }
    return memo.number;
}

// A stale listing counts as unknown rather than as its last answer, so plain or encrypted is
// reported only from a listing nothing has called into question.
E2EStatus E2EClient::status(int64_t number) const {
    const ListedKeys* cached = listed(number);
    if (cached == nullptr || cached->stale) {
        return E2EStatus::unknown;
    }
    return cached->devices.empty() ? E2EStatus::plain : E2EStatus::encrypted;
}

} // namespace velmorin
