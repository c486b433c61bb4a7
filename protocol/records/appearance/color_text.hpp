#pragma once
// Colour text: "#rrggbb". Two readings exist on purpose: the strict form that checks and blending
// accept, and the looser colour value that contrast arithmetic reads (a signed base-16 integer).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct RGB {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Exactly 7 bytes: "#" and six digits 0-9, a-f or A-F.
bool isWellFormedColor(std::string_view text);

// The channels of a well-formed colour; nothing otherwise.
std::optional<RGB> wellFormedChannels(std::string_view text);

// Seven characters beginning with "#", the rest one signed base-16 integer whose low 24 bits are
// the channels (two's complement for a negative number). "#+0a1b2" has a value without being well-formed.
std::optional<RGB> colorValue(std::string_view text);

// "#%02x%02x%02x": the form the system writes.
std::string colorText(RGB color);

} // namespace velmorin
