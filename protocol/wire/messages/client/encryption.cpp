/*
 * Prints the history backup message for tests, with the wrapped key hidden from the output.
 */
#include "protocol/wire/messages/client/encryption.hpp"

#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::client {

void PrintTo(const SetHistoryBackup& message, std::ostream* out) {
    coding::printRedacted("setHistoryBackup", message, {"/wrapped"}, out);
}

} // namespace velmorin::client
