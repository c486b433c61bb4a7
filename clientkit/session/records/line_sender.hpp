#pragma once
// Who a line in a one-to-one conversation came from, as the server says: the name it filed the line
// under, the account behind it and the account the server says held the name before. Filing a line
// takes one, so that no kind of line can reach a conversation by name without its number being checked.
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/records/members/former_name_hint.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct LineSender {
    std::string name;
    std::optional<int64_t> number;
    std::optional<FormerNameHint> formerly;
};

// Where a filed line went, and the sound for it, chosen before it joined so that an identity warning
// just added counts as the last line.
struct FiledLine {
    std::string key;
    SoundEvent sound = SoundEvent::imReceived;
};

} // namespace velmorin
