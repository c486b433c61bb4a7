/*
 * Turns raw token bytes into hex text through a digit table.
 */
#include "clientkit/session/records/apns_token.hpp"

namespace velmorin {

APNsToken APNsToken::fromDeviceToken(std::span<const uint8_t> deviceToken, bool sandbox) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(deviceToken.size() * 2);
    for (uint8_t byte : deviceToken) {
        // High half first: 0x3A gives '3', then 'a'.
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 0x0F]);
    }
    return APNsToken{.token = std::move(token), .sandbox = sandbox};
}

} // namespace velmorin
