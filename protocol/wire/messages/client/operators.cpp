/*
 * Prints an AdminActionMessage for test output with the password inside its nested `action` record
 * held back.
 */
#include "protocol/wire/messages/client/operators.hpp"

#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::client {

void PrintTo(const AdminActionMessage& message, std::ostream* out) {
    coding::printRedacted("adminAction", message, {"/action/password"}, out);
}

} // namespace velmorin::client
