/*
 * Prints a Ticket with its token held back, while `app` and `expiresAt` stay readable.
 */
#include "protocol/wire/messages/server/apps.hpp"

#include "protocol/wire/coding/open_word_coding.hpp"
#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::server {

void PrintTo(const Ticket& message, std::ostream* out) {
    coding::printRedacted("ticket", message, {"/token"}, out);
}

} // namespace velmorin::server
