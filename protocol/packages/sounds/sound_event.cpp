/*
 * Holds the event table to the enum's order at compile time, so an event can index its row, and
 * picks an incoming message's sound.
 */
#include "protocol/packages/sounds/sound_event.hpp"

namespace velmorin {

static_assert(
    [] {
        for (std::size_t i = 0; i < SoundEvents::table.size(); ++i) {
            if (static_cast<std::size_t>(SoundEvents::table[i].event) != i) {
                return false;
            }
        }
        return true;
    }(),
    "the event table follows the declaration order");

SoundEvent SoundEvents::forIM(std::optional<Time> lastLineAt, Time now) {
    if (!lastLineAt) {
        return SoundEvent::imFirst;
    }
    const std::chrono::duration<double> gap = now - *lastLineAt;
    // Exactly 900 seconds still gives imReceived; 900.5 gives imFirst.
    return gap.count() > newConversationGap ? SoundEvent::imFirst : SoundEvent::imReceived;
}

} // namespace velmorin
