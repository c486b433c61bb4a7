#pragma once
// Warning levels are whole percentages; a server or outside network that sends one past 100 (or below 0)
// has it shown as the nearest level there is, never "33716%".
#include <cstdint>

namespace velmorin::WarningLevels {

constexpr int64_t percent(int64_t level) {
    return level < 0 ? 0 : level > 100 ? 100 : level;
}

} // namespace velmorin::WarningLevels
