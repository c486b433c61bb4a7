/*
 * Prints the two messages that carry secrets through the redacting printer, which is given the
 * path of the field to hide.
 */
#include "protocol/wire/messages/server/encryption.hpp"

#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::server {

void PrintTo(const KeysPublished& message, std::ostream* out) {
    coding::printRedacted("keysPublished", message, {"/fetchToken"}, out);
}
void PrintTo(const HistoryBackup& message, std::ostream* out) {
    coding::printRedacted("historyBackup", message, {"/wrapped"}, out);
}

} // namespace velmorin::server
