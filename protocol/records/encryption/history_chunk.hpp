#pragma once
// The account's shared message history, stored on the service as chunks sealed under the history key.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct HistoryChunk {
    std::string id;
    // The identifier of the history key that sealed the chunk.
    std::string key;
    // Left out by the uploading device.
    std::optional<int64_t> at;
    // Base64 of the sealed chunk: nonce, ciphertext and tag.
    std::string data;

    static constexpr auto fields() {
        return Fields{field("id", &HistoryChunk::id), field("key", &HistoryChunk::key),
                      field("at", &HistoryChunk::at), field("data", &HistoryChunk::data)};
    }

    // The most characters of `data`: three times 65536.
    static constexpr int64_t maximumData = 196608;
};

struct HistoryChunkInfo {
    std::string id;
    std::string key;
    int64_t at = 0;
    int64_t size = 0;

    static constexpr auto fields() {
        return Fields{field("id", &HistoryChunkInfo::id), field("key", &HistoryChunkInfo::key),
                      field("at", &HistoryChunkInfo::at), field("size", &HistoryChunkInfo::size)};
    }
};

} // namespace velmorin
