/*
 * Prints an operator answer with both its sentence and its codes passed as redacted paths.
 */
#include "protocol/wire/messages/server/operators.hpp"

#include "protocol/wire/coding/redacted_print.hpp"

namespace velmorin::server {

void PrintTo(const AdminDone& message, std::ostream* out) {
    coding::printRedacted("adminDone", message, {"/message", "/codes"}, out);
}

} // namespace velmorin::server
