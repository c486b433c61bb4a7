#pragma once
// Server messages of end-to-end encryption: answers about device keys, encrypted instant messages
// pushed to the member, and the answers of the sealed history store.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/history_chunk.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

struct KeysPublished {
    std::string device;
    // How many one-time prekeys the server now holds for the device.
    int64_t oneTimePrekeys = 0;
    // Replaces the kept token for fetching one message over the web; absent keeps it.
    std::optional<std::string> fetchToken;

    static constexpr auto fields() {
        return Fields{field("device", &KeysPublished::device),
                      field("oneTimePrekeys", &KeysPublished::oneTimePrekeys),
                      field("fetchToken", &KeysPublished::fetchToken)};
    }
};

struct Keys {
    OutsideWords name;
    int64_t number = 0;
    // Empty: the member has no device that can decrypt.
    std::vector<E2EDeviceKeys> devices;

    static constexpr auto fields() {
        return Fields{field("name", &Keys::name), field("number", &Keys::number),
                      field("devices", &Keys::devices)};
    }
};

struct EncryptedIM {
    E2EMessage message;

    static constexpr auto fields() { return Fields{field("message", &EncryptedIM::message)}; }
};

struct EncryptedIMs {
    std::vector<E2EMessage> list;

    static constexpr auto fields() { return Fields{field("list", &EncryptedIMs::list)}; }
};

struct E2eDevicesChanged {
    OutsideWords name;
    int64_t number = 0;

    static constexpr auto fields() {
        return Fields{field("name", &E2eDevicesChanged::name), field("number", &E2eDevicesChanged::number)};
    }
};

struct HistoryList {
    std::vector<HistoryChunkInfo> chunks;
    int64_t used = 0;
    int64_t quota = 0;

    static constexpr auto fields() {
        return Fields{field("chunks", &HistoryList::chunks), field("used", &HistoryList::used),
                      field("quota", &HistoryList::quota)};
    }
};

// Named apart from the HistoryChunk record it carries.
struct HistoryChunkMessage {
    HistoryChunk chunk;

    static constexpr auto fields() { return Fields{field("chunk", &HistoryChunkMessage::chunk)}; }
};

struct HistoryBackup {
    // Absent: no backup is stored.
    std::optional<std::string> wrapped;

    static constexpr auto fields() { return Fields{field("wrapped", &HistoryBackup::wrapped)}; }
};

// The fetch token and the wrapped history key show only as present.
void PrintTo(const KeysPublished& message, std::ostream* out);
void PrintTo(const HistoryBackup& message, std::ostream* out);

// clang-format off
using EncryptionCases = CaseList<
    Case<"keysPublished", KeysPublished>,
    Case<"keys", Keys>,
    Case<"encryptedIM", EncryptedIM>,
    Case<"encryptedIMs", EncryptedIMs>,
    Case<"e2eDevicesChanged", E2eDevicesChanged>,
    Case<"historyList", HistoryList>,
    Case<"historyChunk", HistoryChunkMessage>,
    Case<"historyBackup", HistoryBackup>>;
// clang-format on

} // namespace velmorin::server
