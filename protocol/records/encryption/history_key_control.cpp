/*
 * Decides what an opened control permits, without sending or storing anything itself. Both
 * functions first require the message to come from the member's own number, then look at the one
 * control field they serve and return nothing when it does not apply.
 */
#include "protocol/records/encryption/history_key_control.hpp"

#include "crypto/encoding/base64.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin::HistoryKeyControl {

std::optional<crypto::SecretArray<keyBytes>> keyToApply(const E2EMessage& message, const E2EControl& control,
                                                        int64_t ownNumber, std::string_view ownDevice) {
    if (message.fromNumber != ownNumber || !control.historyKey) {
        return std::nullopt;
    }
    // A control without a named device passes here and applies to every device of the account.
    if (control.forDevice && *control.forDevice != ownDevice) {
        return std::nullopt;
    }
    std::optional<crypto::Bytes> decoded = crypto::base64Decode(*control.historyKey);
    if (!decoded) {
        return std::nullopt;
    }
    std::optional<crypto::SecretArray<keyBytes>> key;
    if (decoded->size() == keyBytes) {
        // The optional must hold an array before the copy can write into it.
        key.emplace();
        std::copy(decoded->begin(), decoded->end(), key->data());
    }
    // Reached for a wrong length too, so the decoded bytes are wiped whether or not a key is
    // returned.
    crypto::secureWipe(*decoded);
    return key;
}

std::optional<Request> approvalRequest(const E2EMessage& message, const E2EControl& control,
                                       int64_t ownNumber, std::string_view ownDevice) {
    // A request carrying this device's own identifier is ignored, so a device never offers to
    // approve itself.
    if (message.fromNumber != ownNumber || !control.wantsHistoryKey ||
        *control.wantsHistoryKey == ownDevice) {
        return std::nullopt;
    }
    return Request{*control.wantsHistoryKey,
                   control.name ? utf8Of(*control.name) : std::string(unnamedDevice)};
}

} // namespace velmorin::HistoryKeyControl
