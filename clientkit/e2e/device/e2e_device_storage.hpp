#pragma once
// The device state as the document the vault seals, and back. Decoding refuses the whole document (with a
// DecodeError) for a missing key, a wrong type, a number out of range or base64 that does not decode.
#include "clientkit/e2e/device/e2e_device.hpp"

#include <string>
#include <string_view>

namespace velmorin::E2EDeviceStorage {

std::string encoded(const E2EDevice& device);
E2EDevice decoded(std::string_view json);

} // namespace velmorin::E2EDeviceStorage
