/*
 * Writes and reads a stored device's JSON text through the shared record coding, which works from
 * its field table.
 */
#include "protocol/records/encryption/e2e_device_state.hpp"

#include "protocol/records/encryption/json_text.hpp"

namespace velmorin {

std::string E2EStoredDevice::encoded() const {
    return coding::encodeJsonText(*this);
}

E2EStoredDevice E2EStoredDevice::decoded(std::string_view json) {
    return coding::decodeJsonText<E2EStoredDevice>(json);
}

} // namespace velmorin
