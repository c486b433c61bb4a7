// The relay's answers to the encryption requests. Every handler first lets the test's script answer.
#include "testing/server/loopback_server.hpp"

#include "protocol/unicode/unicode.hpp"

#include <QTcpSocket>

#include <algorithm>
#include <numeric>
#include <set>

namespace velmorin::testing {

// Relays encrypted messages between devices and stores what belongs to them: keys, undelivered
// copies, history chunks and the backup. A device first publishes its keys, which ties it to the
// connection it used and brings it the copies kept for it. A sender then fetches the recipient's
// keys and sends one envelope per device; each copy is kept, passed on if the device is connected,
// and dropped once that device acknowledges it. Sending and acknowledging both find the device by
// its connection number, so a connection must publish before either works. History and backups
// depend on the account number alone.
LoopbackE2E::Device* LoopbackE2E::device(int64_t account, const std::string& id) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const Device& one) {
        return one.account == account && one.keys.device == id;
    });
    return found != devices.end() ? &*found : nullptr;
}

// The pointers lead into e2e_.devices and dangle once publishKeys adds a device, so use them
// within one request only.
std::vector<LoopbackE2E::Device*> LoopbackE2E::devicesOf(int64_t account) {
    std::vector<Device*> out;
    for (Device& one : devices) {
        if (one.account == account) {
            out.push_back(&one);
        }
    }
    return out;
}

std::optional<ScriptedAnswer> takeScripted(std::deque<ScriptedAnswer>& scripts,
                                           const ClientMessage& message) {
    // The oldest matching script wins, so several scripts for the same case are used up in the
    // order they were added.
    const auto found = std::find_if(scripts.begin(), scripts.end(),
                                    [&](const ScriptedAnswer& one) { return one.matches(message); });
    if (found == scripts.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which invalidates the iterator.
    ScriptedAnswer taken = *found;
    scripts.erase(found);
    return taken;
}

std::optional<LoopbackE2E::Scripted> LoopbackE2E::takeScripted(const ClientMessage& message) {
    // The namespace is needed: the plain name would find this member function, which takes one
    // argument, and not the free function.
    return testing::takeScripted(scripted, message);
}

// A device remembers its connection's number after that connection is gone. Such a number gives
// null here, which encryptedIM takes to mean that nobody is there to deliver to.
LoopbackServer::Peer* LoopbackServer::peerNumbered(int number) {
    for (auto& peer : peers_) {
        if (peer->number == number && peer->socket && peer->member) {
            return peer.get();
        }
    }
    return nullptr;
}

bool LoopbackServer::scripted(Peer& peer, const Tag& tag, const ClientMessage& message) {
    const auto script = e2e_.takeScripted(message);
    if (!script) {
        return false;
    }
    // A script without a reply still returns true, so the handler stops and the request stays
    // unanswered.
    if (script->reply) {
        write(peer, *script->reply, tag);
    }
    return true;
}

bool LoopbackServer::publishKeys(Peer& peer, const Tag& tag, const client::PublishKeys& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    const Account& account = *me(peer);
    LoopbackE2E::Device* device = e2e_.device(account.number, message.keys.device);
    const bool isNew = device == nullptr;
    if (isNew) {
        // The date and the fetch token are set only here, so a device that publishes again keeps
        // both. The pointer must come from emplace_back, as growing the vector may move its
        // elements.
        device = &e2e_.devices.emplace_back(LoopbackE2E::Device{
            .account = account.number, .added = stamp(), .fetchToken = makeID("fetch-token")});
    }
    device->keys = message.keys;
    // One-time prekeys live in the device's own queue, where each is handed out from the front;
    // the copy inside the keys would never shrink.
    device->keys.oneTimePrekeys.reset();
    // The latest connection to publish takes the device over: live copies go there, and only it
    // can acknowledge them.
    device->connection = peer.number;
    for (const E2EPrekey& prekey : message.keys.oneTimePrekeys.value_or(std::vector<E2EPrekey>{})) {
        // Ids still in the queue are skipped. With 1 and 2 queued, publishing 2 and 3 leaves 1, 2,
        // 3 and an answer that counts 3.
        if (std::none_of(device->oneTimePrekeys.begin(), device->oneTimePrekeys.end(),
                         [&](const E2EPrekey& held) { return held.id == prekey.id; })) {
            device->oneTimePrekeys.push_back(prekey);
        }
    }
    write(peer,
          server::KeysPublished{.device = device->keys.device,
                                .oneTimePrekeys = static_cast<int64_t>(device->oneTimePrekeys.size()),
                                .fetchToken = device->fetchToken},
          tag);
    // The waiting copies go out untagged after the answer and stay in kept, so publishing again
    // before acknowledging them brings them once more.
    std::vector<E2EMessage> waiting;
    for (const LoopbackE2E::Kept& kept : e2e_.kept) {
        if (kept.account == account.number && kept.device == device->keys.device) {
            waiting.push_back(kept.message);
        }
    }
    if (!waiting.empty()) {
        write(peer, server::EncryptedIMs{.list = waiting});
    }
    // Keys published again for a known device are not announced. The publishing connection gets
    // the push too.
    if (isNew && e2e_.announcesNewDevices) {
        for (auto& other : peers_) {
            if (other->socket && other->member) {
                write(*other, server::E2eDevicesChanged{.name = account.name, .number = account.number});
            }
        }
    }
    return true;
}

bool LoopbackServer::getKeys(Peer& peer, const Tag& tag, const client::GetKeys& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    const Account* account = this->account(message.name);
    if (account == nullptr) {
        write(peer, server::Error{.message = "No such member.", .code = ErrorCode::noSuchUser}, tag);
        return true;
    }
    server::Keys keys{.name = account->name, .number = account->number};
    for (LoopbackE2E::Device* device : e2e_.devicesOf(account->number)) {
        E2EDeviceKeys listed{.device = device->keys.device,
                             .name = device->keys.name,
                             .platform = device->keys.platform,
                             .identity = device->keys.identity,
                             .signedPrekey = device->keys.signedPrekey,
                             .added = device->added};
        // Each listing uses up one prekey per device, whether or not a message follows. A device
        // whose queue has run dry is still listed, just without a one-time prekey.
        if (!device->oneTimePrekeys.empty()) {
            listed.oneTimePrekey = device->oneTimePrekeys.front();
            device->oneTimePrekeys.pop_front();
        }
        keys.devices.push_back(std::move(listed));
    }
    if (e2e_.tamperKeys) {
        e2e_.tamperKeys(keys);
    }
    write(peer, keys, tag);
    return true;
}

bool LoopbackServer::encryptedIM(Peer& peer, const Tag& tag, const client::EncryptedIM& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    const Account& sender = *me(peer);
    // The sending device is not named in the request; it is the one that last published over this
    // connection.
    const auto from =
        std::find_if(e2e_.devices.begin(), e2e_.devices.end(), [&](const LoopbackE2E::Device& one) {
            return one.account == sender.number && one.connection == peer.number;
        });
    const Account* recipient = account(message.message.to);
    if (from == e2e_.devices.end() || recipient == nullptr) {
        write(peer,
              server::Error{.message = "Publish your keys and name a member.", .code = ErrorCode::badRequest},
              tag);
        return true;
    }
    // Every device that must be able to read it, and no other.
    std::set<std::pair<int64_t, std::string>> expected;
    // With recipient devices r1 and r2, and sender devices s1 and s2, a message from s1 must be
    // sealed for r1, r2 and s2. In a message to oneself both loops add the same devices, and the
    // set keeps each once.
    for (const LoopbackE2E::Device* device : e2e_.devicesOf(recipient->number)) {
        expected.insert({device->account, device->keys.device});
    }
    for (const LoopbackE2E::Device* device : e2e_.devicesOf(sender.number)) {
        expected.insert({device->account, device->keys.device});
    }
    // The sending device already has the plaintext, so an envelope for it is refused.
    expected.erase({sender.number, from->keys.device});
    std::set<std::pair<int64_t, std::string>> addressed;
    for (const E2EEnvelope& envelope : message.message.envelopes) {
        // An envelope carries only a device id. One that isn't the recipient's is put down to the
        // sender, so an id unknown to both ends up outside expected and fails the check below.
        const bool theirs = e2e_.device(recipient->number, envelope.device) != nullptr;
        addressed.insert({theirs ? recipient->number : sender.number, envelope.device});
    }
    // A message to another account must reach every device of both; one between the member's own devices
    // (a history-key grant) may be sealed for some of them only.
    const bool own = recipient->number == sender.number;
    // std::includes needs both ranges sorted alike, which two sets of the same type are.
    const bool complete =
        own ? std::includes(expected.begin(), expected.end(), addressed.begin(), addressed.end())
            : addressed == expected;
    // The set merges repeated envelopes: two for r1 leave one entry against two envelopes, and the
    // message is refused. Nothing has been kept or delivered yet, so a refusal leaves no trace.
    if (!complete || addressed.size() != message.message.envelopes.size()) {
        write(peer, server::Error{.message = "The devices changed.", .code = ErrorCode::e2eDevicesChanged},
              tag);
        return true;
    }
    const std::string id = makeID("e2e");
    const int64_t at = stamp();
    // Kept only: no device of the recipient had it live.
    bool keptOnly = true;
    for (const E2EEnvelope& envelope : message.message.envelopes) {
        const bool theirs = e2e_.device(recipient->number, envelope.device) != nullptr;
        const int64_t account = theirs ? recipient->number : sender.number;
        // Every copy shares the id and time, so devices can recognise the same message, but each
        // gets a stamp of its own.
        E2EMessage copy{.id = id,
                        .at = at,
                        .from = sender.name,
                        .fromNumber = sender.number,
                        .fromDevice = from->keys.device,
                        .fromIdentity = from->keys.identity,
                        .to = recipient->name,
                        .toNumber = recipient->number,
                        .body = message.message.body,
                        .commitment = message.message.commitment,
                        .stamp = makeID("stamp"),
                        .envelope = envelope.data};
        // Both hooks run before the copy is kept, the general one first, so the live copy and one
        // fetched later are identical.
        if (e2e_.tamperDelivery) {
            e2e_.tamperDelivery(copy);
        }
        if (e2e_.tamperDeliveryTo) {
            e2e_.tamperDeliveryTo(envelope.device, copy);
        }
        // Kept even when it is delivered right away; only an acknowledgement removes it.
        e2e_.kept.push_back({.account = account, .device = envelope.device, .message = copy});
        const LoopbackE2E::Device* device = e2e_.device(account, envelope.device);
        // The device is never null here, because the check above let through only envelopes for
        // devices in the directory.
        if (Peer* live = peerNumbered(device->connection)) {
            write(*live, server::EncryptedIM{.message = copy});
            // A live copy on the sender's own other device doesn't count as reaching someone else:
            // if s2 is connected and r1 is not, the message is still reported as stored. In a
            // message to oneself, any live copy clears the flag.
            keptOnly = keptOnly && account == sender.number && recipient->number != sender.number;
        }
    }
    write(peer, server::Sent{.id = id, .at = at, .stored = keptOnly}, tag);
    return true;
}

bool LoopbackServer::ackEncrypted(Peer& peer, const Tag& tag, const client::AckEncrypted& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    const Account& account = *me(peer);
    const std::set<std::string> ids(message.ids.begin(), message.ids.end());
    // A device removes only its own copy, and only over the connection it last published on;
    // copies of the same id for other devices stay. Unknown ids are ignored.
    std::erase_if(e2e_.kept, [&](const LoopbackE2E::Kept& kept) {
        const LoopbackE2E::Device* device = e2e_.device(kept.account, kept.device);
        return kept.account == account.number && device != nullptr && device->connection == peer.number &&
               ids.contains(kept.message.id);
    });
    return false;
}

bool LoopbackServer::putHistory(Peer& peer, const Tag& tag, const client::PutHistory& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    // A chunk of exactly maximumData is accepted.
    if (static_cast<int64_t>(message.chunk.data.size()) > HistoryChunk::maximumData) {
        write(peer, server::Error{.message = "That chunk is too large.", .code = ErrorCode::quotaExceeded},
              tag);
        return true;
    }
    HistoryChunk chunk = message.chunk;
    // The server's time replaces whatever the client sent. listHistory relies on it, as it reads
    // the time without checking that there is one.
    chunk.at = stamp();
    e2e_.chunks[me(peer)->number].push_back(std::move(chunk));
    return false;
}

bool LoopbackServer::listHistory(Peer& peer, const Tag& tag, const client::ListHistory& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    server::HistoryList list{.quota = e2e_.quota};
    for (const HistoryChunk& chunk : e2e_.chunks[me(peer)->number]) {
        const auto size = static_cast<int64_t>(chunk.data.size());
        // Counted before the filter, so the used space covers all chunks. With 100 bytes stamped
        // 500 and 200 bytes stamped 600, asking since 500 lists only the second but adds up to
        // 300.
        list.used += size;
        // Strictly later, so a client can pass the newest time it has seen without getting that
        // chunk again.
        if (!message.since || *chunk.at > *message.since) {
            list.chunks.push_back({.id = chunk.id, .key = chunk.key, .at = *chunk.at, .size = size});
        }
    }
    write(peer, list, tag);
    return true;
}

bool LoopbackServer::getHistory(Peer& peer, const Tag& tag, const client::GetHistory& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    const auto& chunks = e2e_.chunks[me(peer)->number];
    const auto found = std::find_if(chunks.begin(), chunks.end(),
                                    [&](const HistoryChunk& one) { return one.id == message.id; });
    if (found == chunks.end()) {
        write(peer, server::Error{.message = "No such chunk.", .code = ErrorCode::badRequest}, tag);
    } else {
        write(peer, server::HistoryChunkMessage{.chunk = *found}, tag);
    }
    return true;
}

bool LoopbackServer::setHistoryBackup(Peer& peer, const Tag& tag, const client::SetHistoryBackup& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    // A request without a wrapped key deletes the backup; one with a key replaces whatever was
    // there.
    if (message.wrapped) {
        e2e_.backups[me(peer)->number] = *message.wrapped;
    } else {
        e2e_.backups.erase(me(peer)->number);
    }
    return false;
}

bool LoopbackServer::getHistoryBackup(Peer& peer, const Tag& tag, const client::GetHistoryBackup& message) {
    if (scripted(peer, tag, message)) {
        return true;
    }
    const auto found = e2e_.backups.find(me(peer)->number);
    // Having no backup is a normal answer with the key left out, not an error.
    write(peer,
          server::HistoryBackup{.wrapped = found != e2e_.backups.end() ? std::optional(found->second)
                                                                       : std::nullopt},
          tag);
    return true;
}

} // namespace velmorin::testing
