#pragma once
// What a device may do with a history-key control it opened. Controls are honoured only when they come
// from the member's own account: a stranger must not hand a device a history key of their choosing nor
// ask it for the real one.
#include "crypto/util/secure_wipe.hpp"
#include "protocol/records/encryption/e2e_message.hpp"
#include "protocol/records/encryption/e2e_payload.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::HistoryKeyControl {

inline constexpr std::size_t keyBytes = 32;
// How an asking device is named when it gave no name.
inline constexpr std::string_view unnamedDevice = "another device";

// The history key to apply: only from the member's own account, only for this device (or for any),
// and only when the text is strict base64 of exactly 32 bytes.
std::optional<crypto::SecretArray<keyBytes>> keyToApply(const E2EMessage& message, const E2EControl& control,
                                                        int64_t ownNumber, std::string_view ownDevice);

// Another device of the member's own account that asks for the history key.
struct Request {
    std::string device;
    std::string name;
};
// The request to offer for approval, when the control is one from another device of the member's own
// account. Whether this device holds the history key to hand over is the caller's to check.
std::optional<Request> approvalRequest(const E2EMessage& message, const E2EControl& control,
                                       int64_t ownNumber, std::string_view ownDevice);

} // namespace velmorin::HistoryKeyControl
