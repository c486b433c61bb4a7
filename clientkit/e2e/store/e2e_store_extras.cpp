// The extras' stored form: one compact JSON object, absent optionals left out, unknown keys ignored.
#include "clientkit/e2e/store/e2e_store.hpp"

#include "crypto/encoding/base64.hpp"
#include "protocol/records/coding/decode_error.hpp"
#include "protocol/records/encryption/json_text.hpp"

namespace velmorin {
namespace {

// Mirrors Extras field for field, except that historyKey is text here, because JSON has no type
// for raw bytes. A field added to Extras needs its counterpart here, in fields() and in both
// conversions below, or it is lost between a save and the next load.
struct StoredExtras {
    std::vector<E2EReceived> history;
    std::optional<std::string> fetchToken;
    std::optional<std::string> historyKey;
    std::optional<bool> syncing;
    std::optional<std::vector<E2EReceived>> pending;
    std::optional<int64_t> historyReadThrough;

    // These strings are the keys in files already on disk. Renaming an optional one would make its
    // old value an unknown key, dropped without an error; renaming "history" would make old
    // documents fail to decode.
    static constexpr auto fields() {
        return Fields{field("history", &StoredExtras::history),
                      field("fetchToken", &StoredExtras::fetchToken),
                      field("historyKey", &StoredExtras::historyKey),
                      field("syncing", &StoredExtras::syncing),
                      field("pending", &StoredExtras::pending),
                      field("historyReadThrough", &StoredExtras::historyReadThrough)};
    }
};

} // namespace

// An absent key stays absent rather than becoming an empty string. The bytes 01 02 03, for
// instance, are stored as "AQID".
std::string E2EStore::Extras::encoded() const {
    return coding::encodeJsonText(StoredExtras{
        .history = history,
        .fetchToken = fetchToken,
        .historyKey = historyKey ? std::optional(crypto::base64Encode(*historyKey)) : std::nullopt,
        .syncing = syncing,
        .pending = pending,
        .historyReadThrough = historyReadThrough,
    });
}

E2EStore::Extras E2EStore::Extras::decoded(std::string_view json) {
    auto stored = coding::decodeJsonText<StoredExtras>(json);
    std::optional<crypto::Bytes> key;
    if (stored.historyKey) {
        key = crypto::base64Decode(*stored.historyKey);
        // Text that isn't base64 fails the whole document instead of passing for "no key", so
        // E2EStore::load moves the file aside before the next save can replace it.
        if (!key) {
            throw DecodeError(DecodeError::Kind::invalidValue, {"historyKey"}, "not strict base64");
        }
    }
    return Extras{.history = std::move(stored.history),
                  .fetchToken = std::move(stored.fetchToken),
                  .historyKey = std::move(key),
                  .syncing = stored.syncing,
                  .pending = std::move(stored.pending),
                  .historyReadThrough = stored.historyReadThrough};
}

} // namespace velmorin
