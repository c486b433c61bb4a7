/*
 * Gives four account messages a printed form that hides their secret fields. Each path is a slash
 * and a wire name from that struct's fields(), so renaming the field there means changing the path
 * here too.
 */
#include "protocol/wire/messages/server/account.hpp"

#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::server {

void PrintTo(const RecoveryCode& message, std::ostream* out) {
    coding::printRedacted("recoveryCode", message, {"/code"}, out);
}
void PrintTo(const TwoFactorSetup& message, std::ostream* out) {
    // The link holds the same key as the secret.
    coding::printRedacted("twoFactorSetup", message, {"/secret", "/link"}, out);
}
void PrintTo(const RememberedDeviceMessage& message, std::ostream* out) {
    coding::printRedacted("rememberedDevice", message, {"/token"}, out);
}
void PrintTo(const ClassicPassword& message, std::ostream* out) {
    coding::printRedacted("classicPassword", message, {"/password"}, out);
}

} // namespace velmorin::server
