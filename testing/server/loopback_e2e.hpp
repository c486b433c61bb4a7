#pragma once
// The loopback server's end-to-end encryption relay: a key directory handing out one-time prekeys and
// fetch tokens, encrypted IMs stamped and delivered to each device (live when connected, kept until
// acknowledged), the sealed history chunks and the wrapped-key backup. The server never sees a plaintext.
//
// Hooks let a test play a hostile or failing server: answer the next request of a case with a scripted
// reply or with nothing, and change a key listing or a delivered copy before it goes out.
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/history_chunk.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmorin::testing {

// A scripted answer: the first request the function matches gets `reply` instead of the server's own.
struct ScriptedAnswer {
    std::function<bool(const ClientMessage&)> matches;
    // Absent: the request is swallowed and never answered.
    std::optional<ServerMessage> reply;
};
// The first script that matches the message, taken out of the list.
std::optional<ScriptedAnswer> takeScripted(std::deque<ScriptedAnswer>& scripts, const ClientMessage& message);

struct LoopbackE2E {
    struct Device {
        int64_t account = 0;
        E2EPublish keys;
        // Handed out one per key listing, oldest first.
        std::deque<E2EPrekey> oneTimePrekeys;
        int64_t added = 0;
        std::string fetchToken;
        // The connection that published it last; 0 before any.
        int connection = 0;
    };
    // One device's copy of an encrypted IM, kept until that device acknowledges it.
    struct Kept {
        int64_t account = 0;
        std::string device;
        E2EMessage message;
    };
    using Scripted = ScriptedAnswer;

    std::vector<Device> devices;
    std::vector<Kept> kept;
    std::map<int64_t, std::vector<HistoryChunk>> chunks;
    std::map<int64_t, std::string> backups;
    int64_t quota = 50'000'000;

    // The next request of case T gets this reply instead of the relay's own (nothing: no reply at all).
    template <class T> void answerNext(std::optional<ServerMessage> reply) {
        scripted.push_back({[](const ClientMessage& message) { return std::holds_alternative<T>(message); },
                            std::move(reply)});
    }
    std::deque<Scripted> scripted;
    // Whether a device published for the first time is announced to every signed-on session with a
    // devices-changed push; a server that stays silent lists the device all the same.
    bool announcesNewDevices = true;
    // Applied to every key listing before it is sent.
    std::function<void(server::Keys&)> tamperKeys;
    // Applied to every device's copy of an encrypted IM before it is kept and delivered.
    std::function<void(E2EMessage&)> tamperDelivery;
    // The same for one device's copy alone, named by its device id.
    std::function<void(const std::string& device, E2EMessage&)> tamperDeliveryTo;

    Device* device(int64_t account, const std::string& id);
    std::vector<Device*> devicesOf(int64_t account);
    // The scripted answer for a message, removed from the script; nothing when none matches.
    std::optional<Scripted> takeScripted(const ClientMessage& message);
};

} // namespace velmorin::testing
