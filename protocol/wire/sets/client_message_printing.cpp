// How test frameworks show a client message (see message_printing.hpp).
#include "protocol/wire/message_printing.hpp"

#include "protocol/wire/coding/message_printer.hpp"
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin {

void PrintTo(const ClientMessage& message, std::ostream* out) {
    coding::printMessage(message, out);
}

} // namespace velmorin
