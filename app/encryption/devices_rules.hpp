#pragma once
// What the devices sheet says about each signed-on device: its symbol, its name and its detail line.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/devices/device.hpp"

#include <string>
#include <string_view>

namespace velmorin::DevicesRules {

// The symbol of the first rule that holds: phones (and tablets that say they run a phone system),
// tablets, web clients, then every other computer.
std::string_view icon(const Device& device);
// "This computer" for the device reading the list, else the device's client and platform, as the
// server names them, with " on " between them.
Sentence name(const Device& device);
// "Since <medium date, short time>", the country when known, then "in the background" or "idle",
// joined by " · ". The date in the given ICU locale and time zone.
Sentence details(const Device& device, std::string_view locale, std::string_view timeZone);
// The same in the member's locale and the system's time zone.
Sentence details(const Device& device);

} // namespace velmorin::DevicesRules
