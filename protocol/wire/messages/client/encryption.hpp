#pragma once
// Client messages of end-to-end encryption: device keys, encrypted instant messages and their
// acknowledgement, and the sealed history store with its key backup.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/encryption/e2e_send.hpp"
#include "protocol/records/encryption/history_chunk.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::client {

struct PublishKeys {
    E2EPublish keys;

    static constexpr auto fields() { return Fields{field("keys", &PublishKeys::keys)}; }
};

struct GetKeys {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &GetKeys::name)}; }
};

struct EncryptedIM {
    E2ESend message;

    static constexpr auto fields() { return Fields{field("message", &EncryptedIM::message)}; }
};

struct AckEncrypted {
    // The E2EMessage ids of one delivered list, in list order.
    std::vector<std::string> ids;

    static constexpr auto fields() { return Fields{field("ids", &AckEncrypted::ids)}; }
};

struct RemoveKeys {
    std::string device;

    static constexpr auto fields() { return Fields{field("device", &RemoveKeys::device)}; }
};

struct PutHistory {
    HistoryChunk chunk;

    static constexpr auto fields() { return Fields{field("chunk", &PutHistory::chunk)}; }
};

struct ListHistory {
    // The read-through time in ms; absent lists every chunk.
    std::optional<int64_t> since;

    static constexpr auto fields() { return Fields{field("since", &ListHistory::since)}; }
};

struct GetHistory {
    std::string id;

    static constexpr auto fields() { return Fields{field("id", &GetHistory::id)}; }
};

struct ClearHistory {
    static constexpr auto fields() { return Fields{}; }
};

struct SetHistoryBackup {
    // The history key wrapped with the member's backup phrase; this client always sends it.
    std::optional<std::string> wrapped;

    static constexpr auto fields() { return Fields{field("wrapped", &SetHistoryBackup::wrapped)}; }
};

struct GetHistoryBackup {
    static constexpr auto fields() { return Fields{}; }
};

// The wrapped history key yields to a guessed phrase, so it shows only as present.
void PrintTo(const SetHistoryBackup& message, std::ostream* out);

// clang-format off
using EncryptionCases = CaseList<
    Case<"publishKeys", PublishKeys>,
    Case<"getKeys", GetKeys>,
    Case<"encryptedIM", EncryptedIM>,
    Case<"ackEncrypted", AckEncrypted>,
    Case<"removeKeys", RemoveKeys>,
    Case<"putHistory", PutHistory>,
    Case<"listHistory", ListHistory>,
    Case<"getHistory", GetHistory>,
    Case<"clearHistory", ClearHistory>,
    Case<"setHistoryBackup", SetHistoryBackup>,
    Case<"getHistoryBackup", GetHistoryBackup>>;
// clang-format on

} // namespace velmorin::client
