/*
 * Turns lists of kept messages into JSON text and back through the shared record coder, so both
 * directions follow E2EReceived::fields().
 */
#include "protocol/records/encryption/e2e_received.hpp"

#include "protocol/records/encryption/json_text.hpp"

namespace velmorin {

std::string E2EReceived::encodedList(const std::vector<E2EReceived>& list) {
    return coding::encodeJsonText(list);
}

std::vector<E2EReceived> E2EReceived::decodedList(std::string_view json) {
    return coding::decodeJsonText<std::vector<E2EReceived>>(json);
}

} // namespace velmorin
